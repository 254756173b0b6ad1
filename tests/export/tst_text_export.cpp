// The price list 电脑配置单.txt: its bytes for the sheets that matter, and what
// happens when it cannot be written.

#include "common/CommandError.h"
#include "common/GbkText.h"
#include "export/TextExport.h"
#include "export/TextImport.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kFileName = QStringLiteral("电脑配置单.txt");

// Code page 936 by iconv directly, so that the expected bytes do not come from
// the converter under test. Every character used here is in the code page.
QByteArray gbk(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv's failure value
        qFatal("iconv has no CP936");
    QByteArray out(utf8.size() * 2 + 1, '\0');
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1))
        qFatal("test text not in code page 936: %s", utf8.constData());
    iconv_close(cd);
    out.truncate(dst - out.data());
    return out;
}

// Lines, each followed by CR LF.
QByteArray lines(const QStringList &texts)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += gbk(text) + "\r\n";
    return bytes;
}

QStringList closing(const QString &quantity, const QString &discount, const QString &total)
{
    return {u"数量: "_s + quantity + u"套"_s, u"折扣: "_s + discount + u"折"_s, u"总价: ￥"_s + total};
}

// Descriptors of this process that point into folder.
QStringList openFilesUnder(const QString &folder)
{
    QStringList open;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!canonical.isEmpty() && target.startsWith(canonical))
            open << target;
    }
    return open;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A tmpfs of our own: the only way to get a read-only or full disk that stops root too.
class Tmpfs
{
public:
    explicit Tmpfs(const QString &dir) : m_dir(QFile::encodeName(dir)) {}
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    QString mount(unsigned long flags, const char *options)
    {
        const unsigned long remount = m_mounted ? MS_REMOUNT : 0;
        if (::mount("tmpfs", m_dir.constData(), "tmpfs", flags | remount, options) != 0)
            return QStringLiteral("cannot mount a tmpfs on %1 (the fault tests need root): %2")
                .arg(QString::fromLocal8Bit(m_dir), QString::fromLocal8Bit(strerror(errno)));
        m_mounted = true;
        return {};
    }

private:
    QByteArray m_dir;
    bool m_mounted = false;
};

enum Fault { FolderInTheWay, MissingFolder, ReadOnlyFile, ReadOnlyDisk, FullDisk };

} // namespace

Q_DECLARE_METATYPE(ConfigurationSheet)

class TextExportTest : public QObject
{
    Q_OBJECT

private slots:
    void expectedBytesAreCodePage936();
    void layout_data();
    void layout();
    void labelsEndAtDisplayColumn16();
    void writesFileAndConfirms();
    void exportingTwiceReplacesTheFile();
    void fault_data();
    void fault();
    void reopenRoundTrip_data();
    void reopenRoundTrip();
    void reopenRefusesWhatIsNoExport_data();
    void reopenRefusesWhatIsNoExport();
    void reopenRefusesFilesThatAreNoExport_data();
    void reopenRefusesFilesThatAreNoExport();
};

void TextExportTest::expectedBytesAreCodePage936()
{
    QCOMPARE(gbk(u"ＣＰＵ￥数量:套"_s), QByteArray("\xA3\xC3\xA3\xD0\xA3\xD5\xA3\xA4\xCA\xFD\xC1\xBF:\xCC\xD7"));
}

void TextExportTest::layout_data()
{
    QTest::addColumn<ConfigurationSheet>("sheet");
    QTest::addColumn<QByteArray>("expected");

    {
        // One priced row, as in the usual example: CPU at 850, one set at full price.
        ConfigurationSheet sheet;
        sheet.price(1) = u"850"_s;
        sheet.model(1) = u"Intel P4 2.4G"_s;
        sheet.model(6) = u"not listed: no price"_s;
        sheet.total = u"850"_s;
        QTest::newRow("one row") << sheet
                                 << QByteArray("\xA3\xC3\xA3\xD0\xA3\xD5          \xA3\xA4"
                                               "850      Intel P4 2.4G\r\n"
                                               "\xCA\xFD\xC1\xBF: 1\xCC\xD7\r\n"
                                               "\xD5\xDB\xBF\xDB: 10\xD5\xDB\r\n"
                                               "\xD7\xDC\xBC\xDB: \xA3\xA4"
                                               "850\r\n");
    }
    {
        ConfigurationSheet sheet;
        for (int row = 1; row <= kCategoryCount; ++row) {
            sheet.price(row) = QString::number(row % 2 ? row * 100 : row * 37);
            sheet.model(row) = u"型号"_s + QString::number(row);
        }
        sheet.quantity = u"3"_s;
        sheet.discount = u"9.5"_s;
        sheet.total = u"74727"_s;
        const QStringList rows = {
            u"ＣＰＵ          ￥100      型号1"_s,  u"ＣＰＵ风扇      ￥74       型号2"_s,
            u"主板            ￥300      型号3"_s,  u"内存            ￥148      型号4"_s,
            u"硬盘            ￥500      型号5"_s,  u"显卡            ￥222      型号6"_s,
            u"声卡            ￥700      型号7"_s,  u"光驱1           ￥296      型号8"_s,
            u"光驱2           ￥900      型号9"_s,  u"软驱            ￥370      型号10"_s,
            u"机箱+电源       ￥1100     型号11"_s, u"键盘+鼠标       ￥444      型号12"_s,
            u"显示器          ￥1300     型号13"_s, u"调制解调器      ￥518      型号14"_s,
            u"网卡            ￥1500     型号15"_s, u"音响            ￥592      型号16"_s,
            u"耳麦            ￥1700     型号17"_s, u"闪存盘          ￥666      型号18"_s,
            u"打印机          ￥1900     型号19"_s, u"扫描仪          ￥740      型号20"_s,
            u"摄象头          ￥2100     型号21"_s, u"数码相机        ￥814      型号22"_s,
            u"MP3播放器       ￥2300     型号23"_s, u"电脑桌椅        ￥888      型号24"_s,
            u"手写板          ￥2500     型号25"_s, u"集线器/交换机   ￥962      型号26"_s,
        };
        QTest::newRow("all 26 rows") << sheet << lines(rows + closing(u"3"_s, u"9.5"_s, u"74727"_s));
    }
    {
        ConfigurationSheet sheet;
        sheet.price(3) = u"123456789"_s;
        sheet.model(3) = u"华硕P4P800"_s;
        sheet.total = u"123456789"_s;
        QTest::newRow("nine-character price meets the model")
            << sheet
            << lines(QStringList{u"主板            ￥123456789华硕P4P800"_s} +
                     closing(u"1"_s, u"10"_s, u"123456789"_s));
    }
    {
        ConfigurationSheet sheet;
        sheet.price(3) = u"1234567890"_s;
        sheet.model(3) = u"华硕P4P800"_s;
        sheet.price(26) = u"价格面议，请来电咨询"_s;
        sheet.model(26) = u"TP-LINK"_s;
        QTest::newRow("ten-character price breaks the line")
            << sheet
            << lines(QStringList{u"主板            ￥1234567890"_s, u"                        华硕P4P800"_s,
                                 u"集线器/交换机   ￥价格面议，请来电咨询"_s, u"                    TP-LINK"_s} +
                     closing(u"1"_s, u"10"_s, QString()));
    }
    {
        ConfigurationSheet sheet;
        sheet.price(13) = u"0"_s;
        QTest::newRow("empty model") << sheet
                                     << lines(QStringList{u"显示器          ￥0        "_s} +
                                              closing(u"1"_s, u"10"_s, QString()));
    }
    {
        ConfigurationSheet sheet;
        sheet.price(17) = u" "_s;
        sheet.model(17) = u"森海塞尔"_s;
        QTest::newRow("blank-only price is listed")
            << sheet
            << lines(QStringList{u"耳麦            ￥         森海塞尔"_s} + closing(u"1"_s, u"10"_s, QString()));
    }
    {
        ConfigurationSheet sheet;
        for (int row = 1; row <= kCategoryCount; ++row)
            sheet.model(row) = u"型号"_s;
        sheet.quantity = u"2"_s;
        sheet.discount = u"8"_s;
        sheet.total = u"0"_s;
        QTest::newRow("no prices: closing lines only") << sheet << lines(closing(u"2"_s, u"8"_s, u"0"_s));
    }
    {
        // Nothing is checked: the texts go out as typed, an empty total included.
        ConfigurationSheet sheet;
        sheet.price(1) = u"abc"_s;
        sheet.quantity = QString();
        sheet.discount = u"九"_s;
        sheet.total = QString();
        QTest::newRow("empty total") << sheet
                                     << QByteArray("\xA3\xC3\xA3\xD0\xA3\xD5          \xA3\xA4"
                                                   "abc      \r\n"
                                                   "\xCA\xFD\xC1\xBF: \xCC\xD7\r\n"
                                                   "\xD5\xDB\xBF\xDB: \xBE\xC5\xD5\xDB\r\n"
                                                   "\xD7\xDC\xBC\xDB: \xA3\xA4\r\n");
    }
    {
        // Hangul and an emoji are not in the code page: one "?" each, and one
        // column each (the emoji is one character, two UTF-16 units).
        ConfigurationSheet sheet;
        sheet.price(2) = u"12\U0001F600"_s;
        sheet.model(2) = u"A한B"_s;
        sheet.total = u"12"_s;
        QTest::newRow("characters outside the code page")
            << sheet
            << QByteArray("\xA3\xC3\xA3\xD0\xA3\xD5\xB7\xE7\xC9\xC8      \xA3\xA4"
                          "12?      A?B\r\n") +
                   lines(closing(u"1"_s, u"10"_s, u"12"_s));
    }
}

void TextExportTest::layout()
{
    QFETCH(ConfigurationSheet, sheet);
    QFETCH(QByteArray, expected);
    QCOMPARE(TextExport::ExportPuzzleBytes(sheet), expected);
}

// In a fixed-pitch view the yen sign of every row stands in display column 17
// (a full-width or Chinese character is two columns wide, ASCII one).
void TextExportTest::labelsEndAtDisplayColumn16()
{
    for (const ComponentCategory &category : componentCategories()) {
        ConfigurationSheet sheet;
        sheet.price(category.position) = u"1"_s;
        const QByteArray bytes = TextExport::ExportPuzzleBytes(sheet);
        const QByteArray yen("\xA3\xA4");
        // In GBK bytes, one byte per ASCII character and two per wide one: the byte offset is the display column.
        QCOMPARE(bytes.indexOf(yen), 16);
    }
}

void TextExportTest::writesFileAndConfirms()
{
    TestFolder folder;
    ConfigurationSheet sheet;
    sheet.price(1) = u"850"_s;
    sheet.model(1) = u"AMD 速龙"_s;
    sheet.total = u"850"_s;

    MessageBoxAnswerer answerer({QMessageBox::Ok});
    TextExport::ExportPuzzle(nullptr, folder.path(), sheet);

    QCOMPARE(folder.readBytes(kFileName),
             lines(QStringList{u"ＣＰＵ          ￥850      AMD 速龙"_s} + closing(u"1"_s, u"10"_s, u"850"_s)));
    QCOMPARE(entries(folder.path()), QStringList{kFileName});
    QVERIFY(openFilesUnder(folder.path()).isEmpty());
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().text, u"文档已建立："_s + folder.path() + u"/电脑配置单.txt"_s);
    QCOMPARE(answerer.last().title, u"Export"_s);
    QCOMPARE(answerer.last().icon, QMessageBox::Information);
    QCOMPARE(answerer.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TextExportTest::exportingTwiceReplacesTheFile()
{
    TestFolder folder;
    ConfigurationSheet full;
    for (int row = 1; row <= kCategoryCount; ++row) {
        full.price(row) = u"999"_s;
        full.model(row) = u"一个很长的型号名称"_s;
    }
    ConfigurationSheet empty;
    empty.total = u"0"_s;

    MessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    TextExport::ExportPuzzle(nullptr, folder.path(), full);
    QVERIFY(folder.readBytes(kFileName).size() > 500);
    TextExport::ExportPuzzle(nullptr, folder.path(), empty);

    QCOMPARE(folder.readBytes(kFileName), lines(closing(u"1"_s, u"10"_s, u"0"_s)));
    QCOMPARE(entries(folder.path()), QStringList{kFileName});
    QCOMPARE(answerer.count(), 2);
}

void TextExportTest::fault_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    QTest::newRow("folder of that name in the way")
        << int(FolderInTheWay) << int(CommandError::PathFileAccessError) << u"路径/文件访问错误"_s;
    QTest::newRow("program folder missing") << int(MissingFolder) << int(CommandError::PathNotFound) << u"路径未找到"_s;
    // Opening a read-only file for output fails, also for root, who could write it.
    QTest::newRow("read-only list") << int(ReadOnlyFile) << int(CommandError::PathFileAccessError)
                                    << u"路径/文件访问错误"_s;
    QTest::newRow("read-only disk") << int(ReadOnlyDisk) << int(CommandError::PermissionDenied) << u"拒绝的权限"_s;
    QTest::newRow("full disk") << int(FullDisk) << int(CommandError::DiskFull) << u"磁盘已满"_s;
}

// A failed export says what failed and where, shows no confirmation, keeps no
// handle and leaves the previous list as it was; the next export works.
void TextExportTest::fault()
{
    QFETCH(int, fault);
    QFETCH(int, number);
    QFETCH(QString, description);

    if ((fault == ReadOnlyDisk || fault == FullDisk) && ::geteuid() != 0)
        QSKIP("a read-only or full disk is a tmpfs of the test's own, and only root may mount one");

    TestFolder base;
    QString programFolder = base.filePath(u"程序"_s);
    QVERIFY(QDir().mkpath(programFolder));
    Tmpfs tmpfs(programFolder);
    const QByteArray previous = "previous list\r\n";

    switch (Fault(fault)) {
    case FolderInTheWay:
        QVERIFY(QDir(programFolder).mkdir(kFileName));
        break;
    case MissingFolder:
        programFolder = base.filePath(u"不存在"_s);
        break;
    case ReadOnlyFile:
        base.writeBytes(u"程序/电脑配置单.txt"_s, previous);
        QVERIFY(QFile::setPermissions(base.filePath(u"程序/电脑配置单.txt"_s),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        break;
    case ReadOnlyDisk: {
        QString error = tmpfs.mount(0, "size=64k");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile old(programFolder + u'/' + kFileName);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(previous) == previous.size());
        old.close();
        error = tmpfs.mount(MS_RDONLY, "size=64k");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        break;
    }
    case FullDisk: {
        const QString error = tmpfs.mount(0, "size=64k");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile old(programFolder + u'/' + kFileName);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(previous) == previous.size());
        old.close();
        QFile filler(programFolder + u"/filler"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        break;
    }
    }

    const QStringList before = QFileInfo::exists(programFolder) ? entries(programFolder) : QStringList();
    const QString path = programFolder + u'/' + kFileName;
    ConfigurationSheet sheet;
    sheet.price(1) = u"850"_s;
    sheet.total = u"850"_s;

    MessageBoxAnswerer answerer;
    bool thrown = false;
    try {
        TextExport::ExportPuzzle(nullptr, programFolder, sheet);
    } catch (const CommandError &error) {
        thrown = true;
        QCOMPARE(error.number(), number);
        QCOMPARE(error.description(), description);
        QCOMPARE(error.detail(), u"无法写入文件："_s + path);
    }
    QVERIFY(thrown);
    // A confirmation would have been modal inside the export, and the answerer, given no answer,
    // would have failed the test there: the count only says so once more.
    QCOMPARE(answerer.count(), 0);
    QVERIFY(openFilesUnder(base.path()).isEmpty());
    if (QFileInfo::exists(programFolder))
        QCOMPARE(entries(programFolder), before); // no temporary file left behind
    if (fault == ReadOnlyFile || fault == ReadOnlyDisk || fault == FullDisk)
        QCOMPARE(base.readBytes(u"程序/电脑配置单.txt"_s), previous);
    if (fault == ReadOnlyFile)
        QCOMPARE(QFileInfo(path).permissions() & 0x7077, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // Clear the fault; the next export goes through.
    switch (Fault(fault)) {
    case FolderInTheWay:
        QVERIFY(QDir(programFolder).rmdir(kFileName));
        break;
    case MissingFolder:
        QVERIFY(QDir().mkpath(programFolder));
        break;
    case ReadOnlyFile:
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        break;
    case ReadOnlyDisk: {
        const QString error = tmpfs.mount(0, "size=64k");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        break;
    }
    case FullDisk:
        QVERIFY(QFile::remove(programFolder + u"/filler"_s));
        break;
    }
    answerer.expect(QMessageBox::Ok);
    TextExport::ExportPuzzle(nullptr, programFolder, sheet);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().text, u"文档已建立："_s + path);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), TextExport::ExportPuzzleBytes(sheet));
}

// Every sheet of the layout table, and a few more, read back from its export: exporting what was
// read gives the same bytes, every row the export wrote is back with its model, and the rows it
// left out are empty. The same file in UTF-8 with a mark reads as the same sheet.
void TextExportTest::reopenRoundTrip_data()
{
    layout_data();
    {
        ConfigurationSheet sheet;
        sheet.price(1) = u"12345678901234"_s; // passes T2: the model goes to the next line
        sheet.model(1) = u"  两个空格开头的型号  "_s;
        sheet.price(2) = u"1234567890  "_s; // passes T2 with blanks at its end
        sheet.price(3) = u"   "_s;          // blanks alone
        sheet.model(3) = u"主板 型号"_s;
        sheet.price(26) = u"0"_s; // the last row, free, with no model
        sheet.model(25) = u"a model whose row has no price"_s;
        sheet.quantity = u"两"_s;
        sheet.discount = QString();
        sheet.total = u"   "_s;
        QTest::newRow("wrapped rows, blank prices and models") << sheet << TextExport::ExportPuzzleBytes(sheet);
    }
    {
        ConfigurationSheet sheet;
        sheet.price(13) = u"1999"_s;
        sheet.model(13) = u"数量: 1套"_s; // a model that looks like a closing line
        sheet.price(14) = u"1"_s;
        sheet.model(14) = u"￥"_s;
        QTest::newRow("models that look like other lines") << sheet << TextExport::ExportPuzzleBytes(sheet);
    }
}

void TextExportTest::reopenRoundTrip()
{
    QFETCH(ConfigurationSheet, sheet);
    QFETCH(QByteArray, expected);
    const std::optional<ConfigurationSheet> back = TextImport::ReadPuzzleBytes(expected);
    QVERIFY(back);
    QCOMPARE(TextExport::ExportPuzzleBytes(*back), expected);
    const QString unwritable = u"?"_s; // what the code page cannot hold comes back as the export wrote it
    for (int row = 1; row <= kCategoryCount; ++row) {
        if (sheet.price(row).isEmpty()) {
            QCOMPARE(back->price(row), QString());
            QCOMPARE(back->model(row), QString());
        } else if (GbkText::decode(GbkText::encode(sheet.model(row))) == sheet.model(row)) {
            QCOMPARE(back->model(row), sheet.model(row));
            QVERIFY(!back->price(row).isEmpty());
        }
    }
    QCOMPARE(back->classAdvice, SheetTexts::kClassAdviceStart);
    QCOMPARE(back->balanceAdvice, SheetTexts::kBalanceAdviceStart);

    const QByteArray utf8 = "\xEF\xBB\xBF" + GbkText::decode(expected).toUtf8();
    const std::optional<ConfigurationSheet> fromUtf8 = TextImport::ReadPuzzleBytes(utf8);
    QVERIFY(fromUtf8);
    QVERIFY(*fromUtf8 == *back);
    // Lines ended with LF alone (a file that went through another system) read the same.
    QVERIFY(TextImport::ReadPuzzleBytes(QByteArray(expected).replace("\r\n", "\n")) == back);
}

void TextExportTest::reopenRefusesWhatIsNoExport_data()
{
    QTest::addColumn<QByteArray>("bytes");
    ConfigurationSheet sheet;
    sheet.price(1) = u"850"_s;
    sheet.price(6) = u"1200"_s;
    const QByteArray good = TextExport::ExportPuzzleBytes(sheet);
    QVERIFY(TextImport::ReadPuzzleBytes(good));
    const QList<QByteArray> goodLines = good.split('\n');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("sys.ini") << QByteArray("[Message to Display]\r\nCPU0=x\r\ncolor=0\r\n");
    QTest::newRow("a Word document") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
    QTest::newRow("no closing lines") << goodLines[0] + '\n' + goodLines[1] + '\n';
    QTest::newRow("the last line not ended") << good.chopped(2);
    QTest::newRow("rows out of order") << goodLines[1] + '\n' + goodLines[0] + '\n' + goodLines[2] + '\n' +
                                              goodLines[3] + '\n' + goodLines[4] + '\n';
    QTest::newRow("a row twice") << goodLines[0] + '\n' + good;
    QTest::newRow("a label one blank off") << QByteArray(good).replace("          \xA3\xA4", "         \xA3\xA4");
    QTest::newRow("a line of its own") << "hello\r\n" + good;
    QTest::newRow("not code page 936") << QByteArray(good).replace("850", "8\x80\xFF");
    QTest::newRow("UTF-8 without its mark") << GbkText::decode(good).toUtf8();
    QTest::newRow("a bad UTF-8 after a mark") << "\xEF\xBB\xBF" + GbkText::decode(good).toUtf8() + "\xC0\r\n";
    QByteArray binary;
    for (int i = 0; i < 65536; ++i)
        binary.append(char((i * 7919) & 0xFF));
    QTest::newRow("binary") << binary;
}

void TextExportTest::reopenRefusesWhatIsNoExport()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!TextImport::ReadPuzzleBytes(bytes));
}

void TextExportTest::reopenRefusesFilesThatAreNoExport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder") << u"folder"_s << u"这是一个文件夹。"_s;
    QTest::newRow("a FIFO") << u"fifo"_s << u"这不是一个普通文件。"_s;
    QTest::newRow("100 MB") << u"large"_s << u"文件太大，不是配置单文本。"_s;
    QTest::newRow("missing") << u"missing"_s << u"无法读取这个文件。"_s;
    QTest::newRow("another format") << u"other"_s << u"它不是本程序“生成TXT文档”导出的配置单文本。"_s;
}

// A file that is no export is refused with why, at once: a FIFO is never waited on.
void TextExportTest::reopenRefusesFilesThatAreNoExport()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    TestFolder folder;
    const QString path = folder.filePath(u"电脑配置单.txt"_s);
    const QByteArray native = QFile::encodeName(path);
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == u"fifo")
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    else if (kind == u"large") {
        folder.writeBytes(u"电脑配置单.txt"_s, TextExport::ExportPuzzleBytes(ConfigurationSheet()));
        QVERIFY(::truncate(native.constData(), 100 * 1024 * 1024) == 0);
    } else if (kind == u"other")
        folder.writeBytes(u"电脑配置单.txt"_s, "[Message to Display]\r\n");
    QString said;
    QVERIFY(!TextImport::ReadPuzzle(path, &said));
    QCOMPARE(said, why);
}

QTEST_MAIN(TextExportTest)
#include "tst_text_export.moc"
