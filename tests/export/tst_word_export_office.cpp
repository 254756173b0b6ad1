// The Word export with a real LibreOffice: the office module from the staged
// program folder starts a headless office on a pipe and profile of this test's
// own, and the saved documents are read back with catdoc and, rendered by a
// second office run, with poppler. The test ends only the office processes it
// started, found by the pipe name on their command line. Its offices keep their
// temporary folders (lu*) in a folder of the test's own, removed at its end, so
// that those a killed office leaves behind go too.

#include "common/ProgramFolder.h"
#include "export/WordExport.h"
#include "export/word/OfficeModule.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kDocName = QStringLiteral("电脑配置单.doc");

struct OfficeProcess
{
    qint64 pid = 0;
    QString program; // file name of the executable: oosplash or soffice.bin
};

// The processes whose command line carries our pipe name.
QList<OfficeProcess> officeProcesses(const QString &pipeName)
{
    QList<OfficeProcess> found;
    const QByteArray marker = QStringLiteral("pipe,name=%1;").arg(pipeName).toUtf8();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(marker))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            continue; // a zombie is gone already
        const QString exe = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
        found.append({pid, exe});
    }
    return found;
}

qint64 officePid(const QString &pipeName)
{
    for (const OfficeProcess &process : officeProcesses(pipeName)) {
        if (process.program == u"soffice.bin")
            return process.pid;
    }
    return 0;
}

bool isGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

// The paths of the Unix sockets a process holds open: the office's pipes.
QStringList socketPaths(qint64 pid)
{
    QSet<QString> inodes;
    const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fdFolder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fdFolder + u'/' + fd);
        static const QRegularExpression kSocket(QStringLiteral("socket:\\[(\\d+)\\]$"));
        const auto match = kSocket.match(target);
        if (match.hasMatch())
            inodes.insert(match.captured(1));
    }
    QStringList paths;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return paths;
    // Num RefCount Protocol Flags Type St Inode Path
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && inodes.contains(QString::fromUtf8(fields[6])) && fields[7].startsWith('/'))
            paths << QString::fromUtf8(fields[7]);
    }
    return paths;
}

// Kills every process of the office on this pipe, by id, waits until they are
// gone and removes the pipes a killed office leaves behind in /tmp.
void killOffice(const QString &pipeName)
{
    const QList<OfficeProcess> processes = officeProcesses(pipeName);
    QStringList sockets;
    for (const OfficeProcess &process : processes)
        sockets << socketPaths(process.pid);
    for (const OfficeProcess &process : processes)
        ::kill(pid_t(process.pid), SIGKILL);
    for (const OfficeProcess &process : processes)
        QTRY_VERIFY_WITH_TIMEOUT(isGone(process.pid), 10000);
    for (const QString &socket : sockets)
        QFile::remove(socket);
}

QString run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A full sheet. The models are long enough that the list runs onto a second page.
ConfigurationSheet fullSheet()
{
    ConfigurationSheet sheet;
    for (const ComponentCategory &category : componentCategories()) {
        const int position = category.position;
        sheet.price(position) = QString::number(position * position * 157);
        sheet.model(position) = QStringLiteral("%1型号 %2 配置说明文字较长以便换行")
                                    .arg(QString::fromUtf16(category.label))
                                    .arg(position)
                                    .repeated(2);
    }
    sheet.price(2) = QStringLiteral("9");
    sheet.price(3) = QStringLiteral("10");
    sheet.price(23) = QStringLiteral("12.5");
    sheet.price(24) = QStringLiteral("-5");
    sheet.price(25) = QStringLiteral("1000000");
    sheet.model(26) = QString();
    sheet.quantity = QStringLiteral("3");
    sheet.discount = QStringLiteral("9.5");
    sheet.total = QStringLiteral("28888");
    return sheet;
}

// The paragraphs the document must hold, one per line.
QStringList expectedLines(const ConfigurationSheet &sheet)
{
    QStringList lines;
    for (const ComponentCategory &category : componentCategories()) {
        const QString &price = sheet.price(category.position);
        const double value = price.toDouble();
        const int blanks = value >= 100000  ? 5
                           : value >= 10000 ? 6
                           : value >= 1000  ? 7
                           : value >= 100   ? 8
                           : value >= 10    ? 9
                           : value >= 0     ? 10
                                            : 0;
        lines << QString::fromUtf16(category.wordLabel) + QStringLiteral("￥") + price + QString(blanks, u' ') +
                     sheet.model(category.position);
    }
    lines << QStringLiteral("数量             ") + sheet.quantity + QStringLiteral("套");
    lines << QStringLiteral("折扣             ") + sheet.discount + QStringLiteral("折");
    lines << QStringLiteral("总价：           ￥") + sheet.total;
    lines << QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat);
    return lines;
}

// The document's paragraphs as catdoc reads them from the .doc file, without
// wrapping. catdoc ends with the footers: the page number field, as a line of its own.
QStringList documentLines(const QString &path)
{
    const QString text = run(QStringLiteral("catdoc"), {QStringLiteral("-w"), QStringLiteral("-dutf-8"), path});
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

const QRegularExpression kPageField(QStringLiteral("^\\s*PAGE\\b"));

// Line by line, so that a failure names the line.
void compareLines(const QStringList &actual, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

class TestWordExportOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void exportStartsOffice();
    void layoutOfTheSavedDocument();
    void secondExportAttaches();
    void saveOverOpenDocument();
    void officeKilled_data();
    void officeKilled();
    void noOfficeOnPath();
    void officeThatCannotStart_data();
    void officeThatCannotStart();
    void hungOfficeIsEnded();

private:
    OfficeOptions options() const;
    // Exports; the export is to show as many message boxes as given, each answered with OK.
    QList<MessageBoxAnswerer::Seen> exportTo(const QString &folder, const ConfigurationSheet &sheet, int boxes,
                                             const WordExport::ApplicationFactory &factory = {});

    QTemporaryDir m_profile;
    // The offices' TMPDIR: made before the test changes TMPDIR, so under the system's own.
    QTemporaryDir m_officeTemp;
    QString m_pipeName;
    qint32 m_phase = 0;
    qint64 m_officePid = 0;
    TestFolder m_first;
    TestFolder m_second;
};

OfficeOptions TestWordExportOffice::options() const
{
    OfficeOptions options = OfficeModule::defaultOptions();
    options.pipeName = m_pipeName;
    options.profileUrl = QUrl::fromLocalFile(m_profile.path()).toString();
    options.startTimeoutMs = 60000;
    return options;
}

QList<MessageBoxAnswerer::Seen> TestWordExportOffice::exportTo(const QString &folder, const ConfigurationSheet &sheet,
                                                               int boxes, const WordExport::ApplicationFactory &factory)
{
    MessageBoxAnswerer answerer(QList<QMessageBox::StandardButton>(boxes, QMessageBox::Ok));
    const OfficeOptions officeOptions = options();
    WordExport::ExportWordWith(
        nullptr, folder, sheet, m_phase,
        factory ? factory : [&] { return OfficeModule::create(TestFolder::distDir(), officeOptions); });
    return answerer.seen();
}

void TestWordExportOffice::initTestCase()
{
    QVERIFY2(QFile::exists(ProgramFolder::filePath(TestFolder::distDir(), OfficeModule::kFileName)),
             "the office module is not built");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(), "LibreOffice is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("catdoc")).isEmpty(), "catdoc is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is not installed");
    QVERIFY(m_profile.isValid());
    QVERIFY(m_officeTemp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_officeTemp.path()));
    m_pipeName = QStringLiteral("tarnivo_test_%1").arg(QCoreApplication::applicationPid());
    // Under test there is no display: the office must start headless.
    QVERIFY(OfficeModule::defaultOptions().headless);
    QCOMPARE(OfficeModule::defaultOptions().pipeName, QStringLiteral("tarnivo_office_%1").arg(getuid()));
}

void TestWordExportOffice::cleanupTestCase()
{
    killOffice(m_pipeName);
    // With the temporary folders the offices kept in it, killed or not.
    QVERIFY(m_officeTemp.remove());
    qunsetenv("TMPDIR");
}

void TestWordExportOffice::exportStartsOffice()
{
    QCOMPARE(officePid(m_pipeName), 0);
    const ConfigurationSheet sheet = fullSheet();
    const auto messages = exportTo(m_first.path(), sheet, 0);
    for (const auto &message : messages)
        qWarning("%s", qPrintable(message.text));
    QCOMPARE(messages.size(), 0);
    QCOMPARE(m_phase, 11);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    m_officePid = officePid(m_pipeName);
    QVERIFY(m_officePid != 0);
    // The office keeps its temporary folder in the test's own.
    QVERIFY(!QDir(m_officeTemp.path()).entryList({QStringLiteral("lu*")}, QDir::Dirs).isEmpty());
    QVERIFY(m_first.exists(kDocName));
    // A Word 97-2003 document: an OLE compound file.
    QVERIFY(m_first.readBytes(kDocName).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
    QStringList lines = documentLines(m_first.filePath(kDocName));
    QVERIFY(!lines.isEmpty());
    QVERIFY2(kPageField.match(lines.takeLast()).hasMatch(), "a page number field in the footer");
    compareLines(lines, expectedLines(sheet));
}

// Rendered by a separate office run: two pages of 12-point text, every line at
// the left margin, no number on page 1 and a centred "2" at the foot of page 2.
void TestWordExportOffice::layoutOfTheSavedDocument()
{
    QTemporaryDir work;
    QVERIFY(QFile::copy(m_first.filePath(kDocName), work.filePath(QStringLiteral("sheet.doc"))));
    QProcess convert;
    convert.setProgram(QStringLiteral("soffice"));
    convert.setArguments({QStringLiteral("--headless"), QStringLiteral("--norestore"),
                          QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                          work.path(), work.filePath(QStringLiteral("sheet.doc"))});
    convert.start();
    QVERIFY(convert.waitForFinished(90000));
    const QString pdf = work.filePath(QStringLiteral("sheet.pdf"));
    QVERIFY2(QFile::exists(pdf), convert.readAllStandardError().constData());

    // Every run of text, with its font size and position; pages are 595 x 842 points.
    const QString xml =
        run(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"),
                                          QStringLiteral("-zoom"), QStringLiteral("1"), pdf});
    QXmlStreamReader reader(xml);
    QMap<QString, int> fontSizes;
    struct Run
    {
        int page, top, left, width;
        QString text;
        int size;
    };
    QList<Run> runs;
    int page = 0;
    int pageWidth = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = reader.attributes();
        if (reader.name() == u"page") {
            page = attributes.value(QLatin1String("number")).toInt();
            pageWidth = attributes.value(QLatin1String("width")).toInt();
        } else if (reader.name() == u"fontspec") {
            fontSizes[attributes.value(QLatin1String("id")).toString()] =
                attributes.value(QLatin1String("size")).toInt();
        } else if (reader.name() == u"text") {
            const QString font = attributes.value(QLatin1String("font")).toString();
            runs.append(
                {page, attributes.value(QLatin1String("top")).toInt(), attributes.value(QLatin1String("left")).toInt(),
                 attributes.value(QLatin1String("width")).toInt(), reader.readElementText(), fontSizes.value(font)});
        }
    }
    QVERIFY(!reader.hasError());
    QCOMPARE(page, 2);

    // The footer is the bottom 100 points of a page.
    const int footerTop = 842 - 100;
    // Runs of one line: the same page, and tops a few points apart at most, since the Chinese and
    // the Latin runs of a line may be placed a point apart (LibreOffice 25.2), while lines of 12 pt
    // text are more than 12 points apart.
    constexpr int kSameLine = 3;
    struct Line
    {
        int page, top, left;
    };
    QList<Line> lines;
    QList<Run> footer;
    for (const Run &run : runs) {
        QVERIFY2(run.size == 12, qPrintable(QStringLiteral("%1 pt: %2").arg(run.size).arg(run.text)));
        if (run.top >= footerTop) {
            footer.append(run);
            continue;
        }
        auto line = std::find_if(lines.begin(), lines.end(), [&run](const Line &l) {
            return l.page == run.page && qAbs(l.top - run.top) <= kSameLine;
        });
        if (line == lines.end())
            lines.append({run.page, run.top, run.left});
        else
            line->left = std::min(line->left, run.left);
    }
    QVERIFY(lines.size() > 30);
    const int margin = lines.first().left;
    for (const Line &line : lines)
        QVERIFY2(line.left == margin, qPrintable(QStringLiteral("a line at %1 on page %2 starts at %3, not %4")
                                                     .arg(line.top)
                                                     .arg(line.page)
                                                     .arg(line.left)
                                                     .arg(margin)));

    QCOMPARE(footer.size(), 1);
    QCOMPARE(footer[0].page, 2);
    QCOMPARE(footer[0].text.trimmed(), QStringLiteral("2"));
    QVERIFY(qAbs(footer[0].left + footer[0].width / 2 - pageWidth / 2) <= 6);
}

void TestWordExportOffice::secondExportAttaches()
{
    QVERIFY(m_officePid != 0);
    ConfigurationSheet sheet;
    sheet.price(13) = QStringLiteral("1999");
    sheet.model(13) = QStringLiteral("三星 753DFX 17寸纯平");
    sheet.total = QStringLiteral("1999");
    const auto messages = exportTo(m_second.path(), sheet, 0);
    QCOMPARE(messages.size(), 0);

    // The same office took the document: one office process, the one the first export started.
    QCOMPARE(officePid(m_pipeName), m_officePid);
    int offices = 0;
    for (const OfficeProcess &process : officeProcesses(m_pipeName))
        offices += process.program == u"soffice.bin";
    QCOMPARE(offices, 1);
    QStringList lines = documentLines(m_second.filePath(kDocName));
    QVERIFY(!lines.isEmpty());
    QVERIFY2(kPageField.match(lines.takeLast()).hasMatch(), "a page number field in the footer");
    compareLines(lines, expectedLines(sheet).mid(12, 1) + expectedLines(sheet).mid(26));
}

// The first export's document is still open in the office under the same name:
// the office refuses to save over it. The error is reported in phase 11, the
// file on disk stays as it was, and nothing of the user's is closed.
void TestWordExportOffice::saveOverOpenDocument()
{
    const QByteArray before = m_first.readBytes(kDocName);
    ConfigurationSheet sheet;
    sheet.price(1) = QStringLiteral("500");
    const auto messages = exportTo(m_first.path(), sheet, 1);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^Error - 75 - 路径/文件访问错误（Office 错误码 0x[0-9A-F]{8}） in "
                                               "Word_format phase -  11$"))
                 .match(messages[0].text)
                 .hasMatch(),
             qPrintable(messages[0].text));
    QCOMPARE(messages[0].title, QStringLiteral("TarnivoV2.1"));
    QCOMPARE(m_first.readBytes(kDocName), before);
    QCOMPARE(officePid(m_pipeName), m_officePid);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

namespace {

// The real office application, which kills the office (by id) just before the
// n-th call of one operation reaches it.
class KillingWord : public WordApplication
{
public:
    KillingWord(std::unique_ptr<WordApplication> office, QString pipeName, QString operation, int occurrence)
        : m_office(std::move(office)), m_pipeName(std::move(pipeName)), m_operation(std::move(operation)),
          m_occurrence(occurrence)
    {
    }

    bool attach() override { return m_office->attach(); }
    bool start() override { return m_office->start(); }
    void setVisible(bool visible) override { m_office->setVisible(visible); }
    void addDocument() override
    {
        before(QStringLiteral("addDocument"));
        m_office->addDocument();
    }
    void setViewType(qint32 type) override { m_office->setViewType(type); }
    void setWindowState(qint32 state) override { m_office->setWindowState(state); }
    qint32 alignment() override { return m_office->alignment(); }
    void setAlignment(qint32 alignment) override { m_office->setAlignment(alignment); }
    void addPageNumbers(qint32 alignment, bool firstPage) override { m_office->addPageNumbers(alignment, firstPage); }
    void setFontSize(qint16 points) override { m_office->setFontSize(points); }
    void typeText(const QString &text) override
    {
        before(QStringLiteral("typeText"));
        m_office->typeText(text);
    }
    void wholeStory() override { m_office->wholeStory(); }
    void saveAs(const WordSaveOptions &options) override { m_office->saveAs(options); }

private:
    void before(const QString &operation)
    {
        if (operation == m_operation && --m_occurrence == 0)
            killOffice(m_pipeName);
    }

    std::unique_ptr<WordApplication> m_office;
    QString m_pipeName;
    QString m_operation;
    int m_occurrence;
};

} // namespace

void TestWordExportOffice::officeKilled_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QStringList>("messages");

    const QString error = QStringLiteral("Error - 462 - 远程服务器机器不存在或不可用");
    // Killed before W4: the phase is still the one the previous export left.
    QTest::newRow("before W4") << QStringLiteral("addDocument") << 1
                               << QStringList{error + QStringLiteral(" in Word_format phase -  11")};
    // Killed while Header types: Header reports it, then the alignment before the save fails.
    QTest::newRow("mid-export") << QStringLiteral("typeText") << 10
                                << QStringList{error + QStringLiteral(" in header."),
                                               error + QStringLiteral(" in Word_format phase -  11")};
}

void TestWordExportOffice::officeKilled()
{
    QFETCH(QString, operation);
    QFETCH(int, occurrence);
    QFETCH(QStringList, messages);

    // An office of ours is running (the earlier tests' one, or the one the previous row restarted).
    const qint64 killed = officePid(m_pipeName);
    QVERIFY(killed != 0);
    QCOMPARE(m_phase, 11);

    TestFolder folder;
    const OfficeOptions officeOptions = options();
    const auto seen =
        exportTo(folder.path(), fullSheet(), int(messages.size()), [&]() -> std::unique_ptr<WordApplication> {
            auto office = OfficeModule::create(TestFolder::distDir(), officeOptions);
            if (!office)
                return nullptr;
            return std::make_unique<KillingWord>(std::move(office), m_pipeName, operation, occurrence);
        });
    QCOMPARE(seen.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        QCOMPARE(seen[i].text, messages[i]);
        QCOMPARE(seen[i].title, QStringLiteral("TarnivoV2.1"));
        QCOMPARE(seen[i].icon, QMessageBox::NoIcon);
        QCOMPARE(seen[i].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QVERIFY(!folder.exists(kDocName));
    QCOMPARE(officePid(m_pipeName), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // The program carries on: the next export starts a new office and saves.
    QCOMPARE(exportTo(folder.path(), fullSheet(), 0).size(), 0);
    QVERIFY(folder.exists(kDocName));
    const qint64 restarted = officePid(m_pipeName);
    QVERIFY(restarted != 0 && restarted != killed);
}

// With no office to attach to and no soffice on the PATH, the module says there is none.
void TestWordExportOffice::noOfficeOnPath()
{
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toUtf8());
    OfficeOptions officeOptions = options();
    officeOptions.pipeName = m_pipeName + QStringLiteral("_none");
    TestFolder folder;
    const qint32 phase = m_phase;
    const auto seen = exportTo(folder.path(), fullSheet(), 1,
                               [&] { return OfficeModule::create(TestFolder::distDir(), officeOptions); });
    qputenv("PATH", path);

    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, QStringLiteral("您的电脑没有安装 MS Word！"));
    QCOMPARE(seen[0].title, QStringLiteral("TarnivoV2.1"));
    QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
    QCOMPARE(m_phase, phase);
    QVERIFY(!folder.exists(kDocName));
}

void TestWordExportOffice::officeThatCannotStart_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("ends at once") << QByteArray("exit 1");
    QTest::newRow("ends after a second") << QByteArray("sleep 1\nexit 1");
}

namespace {

// A window that counts how often it is painted.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

} // namespace

// An office that ends before it ever answers on its pipe: the export notices
// that its process has ended and says there is no office, long before the start
// timeout runs out. Meanwhile the busy pointer shows and the window paints.
void TestWordExportOffice::officeThatCannotStart()
{
    QFETCH(QByteArray, script);

    QTemporaryDir bin;
    const QString fake = bin.filePath(QStringLiteral("soffice"));
    const QString ran = bin.filePath(QStringLiteral("ran"));
    {
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch '" + QFile::encodeName(ran) + "'\n" + script + "\n");
    }
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

    OfficeOptions officeOptions = options();
    officeOptions.pipeName = m_pipeName + QStringLiteral("_cannot_start");
    officeOptions.startTimeoutMs = OfficeModule::defaultOptions().startTimeoutMs;
    QCOMPARE(officeOptions.startTimeoutMs, 20000);

    PaintCounter window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QElapsedTimer elapsed;
    elapsed.start();
    int ticks = 0;
    int paintsAtFirstTick = -1;
    int paintsAtLastTick = -1;
    bool alwaysBusy = true;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (std::any_of(windows.begin(), windows.end(), [](QWidget *w) { return qobject_cast<QMessageBox *>(w); }))
            return; // the message is being shown, with the ordinary pointer: the export has done waiting
        ++ticks;
        if (paintsAtFirstTick < 0)
            paintsAtFirstTick = window.paints;
        paintsAtLastTick = window.paints;
        alwaysBusy =
            alwaysBusy && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        window.update();
    });
    ticker.start(100);

    TestFolder folder;
    const qint32 phase = m_phase;
    const auto seen = exportTo(folder.path(), fullSheet(), 1,
                               [&] { return OfficeModule::create(TestFolder::distDir(), officeOptions); });
    const qint64 ms = elapsed.elapsed();
    ticker.stop();
    qputenv("PATH", path);

    QVERIFY2(QFile::exists(ran), "the fake office was not started");
    QVERIFY2(ms < 10000, qPrintable(QStringLiteral("the export took %1 ms").arg(ms)));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, QStringLiteral("您的电脑没有安装 MS Word！"));
    QCOMPARE(seen[0].title, QStringLiteral("TarnivoV2.1"));
    QCOMPARE(m_phase, phase);
    QVERIFY(!folder.exists(kDocName));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // While it waited, timers ran under the busy pointer and the window was painted again.
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QVERIFY(alwaysBusy);
    QVERIFY2(paintsAtLastTick > paintsAtFirstTick, qPrintable(QString::number(paintsAtLastTick)));
}

// An office that starts but never answers (it sleeps, and has started a child
// that sleeps too): when the export gives up on it, it ends that office and
// its child. A process of the same kind that the export did not start runs on.
void TestWordExportOffice::hungOfficeIsEnded()
{
    QTemporaryDir bin;
    const QString fake = bin.filePath(QStringLiteral("soffice"));
    const QByteArray officePid = QFile::encodeName(bin.filePath(QStringLiteral("office.pid")));
    const QByteArray childPid = QFile::encodeName(bin.filePath(QStringLiteral("child.pid")));
    {
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nsleep infinity &\necho $! > '" + childPid + "'\necho $$ > '" + officePid +
                   "'\nexec sleep infinity\n");
    }
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The user's own office, say: started by someone else, it must outlive the export.
    QProcess other;
    other.start(fake, {});
    QVERIFY(other.waitForStarted());
    QTRY_VERIFY(QFile::exists(QFile::decodeName(officePid)) && QFile::exists(QFile::decodeName(childPid)));
    auto pidIn = [](const QByteArray &file) {
        QFile f(QFile::decodeName(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    };
    const qint64 otherChild = pidIn(childPid);
    QVERIFY(QFile::remove(QFile::decodeName(officePid)) && QFile::remove(QFile::decodeName(childPid)));
    // Whatever happens below, nothing this test started outlives it.
    const auto cleanup = qScopeGuard([&] {
        for (const qint64 pid : {otherChild, pidIn(officePid), pidIn(childPid)}) {
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        other.kill();
        other.waitForFinished();
    });

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    OfficeOptions officeOptions = options();
    officeOptions.pipeName = m_pipeName + QStringLiteral("_hung");
    officeOptions.startTimeoutMs = 3000;
    TestFolder folder;
    const auto seen = exportTo(folder.path(), fullSheet(), 1,
                               [&] { return OfficeModule::create(TestFolder::distDir(), officeOptions); });
    qputenv("PATH", path);

    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, QStringLiteral("您的电脑没有安装 MS Word！"));
    const qint64 office = pidIn(officePid);
    const qint64 child = pidIn(childPid);
    QVERIFY2(office > 0 && child > 0, "the hung office did not start");
    QTRY_VERIFY_WITH_TIMEOUT(isGone(office), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(isGone(child), 10000);
    QVERIFY(!isGone(other.processId()));
    QVERIFY(!isGone(otherChild));
}

QTEST_MAIN(TestWordExportOffice)
#include "tst_word_export_office.moc"
