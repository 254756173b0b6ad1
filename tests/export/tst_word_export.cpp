// The Word export against a recording double of the office: which operations
// it calls, in which order, with which values and typed texts, and what it
// tells the user when an operation fails.

#include "export/WordExport.h"
#include "export/word/OfficeModule.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QtTest>

namespace {

// A scheduled failure for RecordingWord: number and description become the WordError thrown when
// the named operation reaches its occurrence.
struct Failure
{
    QString operation;  // e.g. "addDocument" or "typeText"; empty = none
    int occurrence = 1; // fail on the n-th call of that operation
    int number = 0;
    QString description;
};

// Records every call as "name(values)" and the export's phase at that moment.
class RecordingWord : public WordApplication
{
public:
    // phase is kept as a reference, so each record reads the value the export holds at that
    // moment. The caller's variable must outlive this object.
    RecordingWord(const qint32 &phase, bool attaches, bool starts, qint32 initialAlignment, Failure failure)
        : m_phase(phase), m_attaches(attaches), m_starts(starts), m_alignment(initialAlignment),
          m_failure(std::move(failure))
    {
    }

    // calls, phases, busy and messagesSeen each gain one entry per call, so index i in every list
    // describes the same call.
    QStringList calls;
    QList<qint32> phases;
    QList<bool> busy;        // the busy pointer showed during the call
    QList<int> messagesSeen; // message boxes answered before the call
    // When set, each call stores its count() in messagesSeen; left null, every entry is 0.
    const MessageBoxAnswerer *answerer = nullptr;

    bool attach() override
    {
        record(QStringLiteral("attach"));
        return m_attaches;
    }
    bool start() override
    {
        record(QStringLiteral("start"));
        return m_starts;
    }
    void setVisible(bool visible) override { record(QStringLiteral("setVisible(%1)").arg(visible)); }
    void addDocument() override { record(QStringLiteral("addDocument")); }
    void setViewType(qint32 type) override { record(QStringLiteral("setViewType(%1)").arg(type)); }
    void setWindowState(qint32 state) override { record(QStringLiteral("setWindowState(%1)").arg(state)); }
    qint32 alignment() override
    {
        record(QStringLiteral("alignment"));
        return m_alignment;
    }
    void setAlignment(qint32 alignment) override
    {
        record(QStringLiteral("setAlignment(%1)").arg(alignment));
        // The new value is kept, so a later alignment() returns what the export last set.
        m_alignment = alignment;
    }
    void addPageNumbers(qint32 alignment, bool firstPage) override
    {
        record(QStringLiteral("addPageNumbers(%1,%2)").arg(alignment).arg(firstPage));
    }
    void setFontSize(qint16 points) override { record(QStringLiteral("setFontSize(%1)").arg(points)); }
    void typeText(const QString &text) override { record(QStringLiteral("typeText(%1)").arg(text)); }
    void wholeStory() override { record(QStringLiteral("wholeStory")); }
    void saveAs(const WordSaveOptions &options) override
    {
        // expected is default-built with only the file name copied in, so every other option is
        // compared against WordSaveOptions' defaults. On a mismatch QVERIFY2 returns before the
        // call is recorded.
        WordSaveOptions expected;
        expected.fileName = options.fileName;
        // Every argument but the file name has the value Word automation is given.
        QVERIFY2(options == expected, "SaveAs arguments");
        record(QStringLiteral("saveAs(%1)").arg(options.fileName));
    }

private:
    void record(const QString &call)
    {
        calls << call;
        phases << m_phase;
        // True only while an override cursor is set and its shape is the wait cursor.
        busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        messagesSeen << (answerer ? answerer->count() : 0);
        // The call is recorded before the failure check, so a failing call is always the last
        // entry of calls. Only matching names count down: with occurrence 2 for typeText, the
        // first typeText leaves 1 and the second reaches 0 and throws.
        const QString name = call.section(u'(', 0, 0);
        if (name == m_failure.operation && --m_failure.occurrence == 0)
            throw WordError(m_failure.number, m_failure.description);
    }

    const qint32 &m_phase;
    bool m_attaches;
    bool m_starts;
    qint32 m_alignment;
    Failure m_failure;
};

const QString kYen = QStringLiteral("￥");

// Positions start at 1 here: position 1 reads element 0 of componentCategories().
QString label(int position)
{
    return QString::fromUtf16(componentCategories()[size_t(position - 1)].wordLabel);
}

QString type(const QString &text)
{
    return QStringLiteral("typeText(%1)").arg(text);
}

// The three typed texts of one priced row.
QStringList row(int position, const QString &price, int blanks, const QString &model)
{
    QStringList calls = {type(label(position) + kYen + price)};
    // With no blanks the padding call is left out and the row has only two typed texts. The model
    // text always ends in a carriage return.
    if (blanks > 0)
        calls << type(QString(blanks, u' '));
    calls << type(model + u'\r');
    return calls;
}

QString longDate()
{
    // Built as the export is expected to type it: today's date in the system locale's long format.
    return QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat);
}

QStringList closingLines(const ConfigurationSheet &sheet)
{
    // Quantity, discount and total follow the priced rows, each ending in a carriage return. The
    // date comes last without one.
    return {
        type(QStringLiteral("数量             ") + sheet.quantity + QStringLiteral("套\r")),
        type(QStringLiteral("折扣             ") + sheet.discount + QStringLiteral("折\r")),
        type(QStringLiteral("总价：           ￥") + sheet.total + u'\r'),
        type(longDate()),
    };
}

QStringList opening(bool attached = true, bool alignmentWasLeft = true)
{
    // start appears only when attaching failed, and setAlignment(0) only when the alignment read
    // was not left. With both defaults the list has eight calls, attach through setFontSize(12).
    QStringList calls = {QStringLiteral("attach")};
    if (!attached)
        calls << QStringLiteral("start");
    calls << QStringLiteral("setVisible(1)") << QStringLiteral("addDocument") << QStringLiteral("setViewType(3)")
          << QStringLiteral("setWindowState(1)") << QStringLiteral("alignment");
    if (!alignmentWasLeft)
        calls << QStringLiteral("setAlignment(0)");
    calls << QStringLiteral("addPageNumbers(1,0)") << QStringLiteral("setFontSize(12)");
    return calls;
}

QStringList closing(const QString &folder)
{
    // After the typed text the export aligns once more, then saves into the given folder under a
    // fixed file name.
    return {QStringLiteral("setAlignment(0)"),
            QStringLiteral("saveAs(%1)").arg(folder + QStringLiteral("/电脑配置单.doc"))};
}

// Builds a sheet from (position, price, model) triples; unlisted positions keep their defaults.
// Quantity, discount and total are fixed at 2, 9.5 and 12345.
ConfigurationSheet sheetWith(const QList<std::tuple<int, QString, QString>> &rows)
{
    ConfigurationSheet sheet;
    for (const auto &[position, price, model] : rows) {
        sheet.price(position) = price;
        sheet.model(position) = model;
    }
    sheet.quantity = QStringLiteral("2");
    sheet.discount = QStringLiteral("9.5");
    sheet.total = QStringLiteral("12345");
    return sheet;
}

} // namespace

// Lets ConfigurationSheet serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ConfigurationSheet)

// The export keeps its application only for the length of the export; to read
// the record afterwards, the factory hands out one whose calls land in a list
// that outlives it.
namespace {

struct SharedRecord
{
    QStringList calls;
    QList<qint32> phases;
    QList<bool> busy;
    QList<int> messagesSeen;
};

class RecordKeeper : public RecordingWord
{
public:
    RecordKeeper(SharedRecord &record, const qint32 &phase, bool attaches, bool starts, qint32 alignment,
                 Failure failure)
        : RecordingWord(phase, attaches, starts, alignment, std::move(failure)), m_record(record)
    {
    }
    // The lists are copied only when this object is destroyed, so the SharedRecord stays empty
    // until then and must outlive every RecordKeeper that writes to it.
    ~RecordKeeper() override
    {
        m_record.calls = calls;
        m_record.phases = phases;
        m_record.busy = busy;
        m_record.messagesSeen = messagesSeen;
    }

private:
    SharedRecord &m_record;
};

struct Outcome
{
    SharedRecord record;
    QList<MessageBoxAnswerer::Seen> messages;
};

// Exports with a recording office; the export is to show as many message boxes as given, each
// answered with OK.
Outcome exportWith(const QString &folder, const ConfigurationSheet &sheet, qint32 &phase, int boxes,
                   bool attaches = true, bool starts = true, qint32 alignment = 0, const Failure &failure = {})
{
    Outcome outcome;
    // One OK answer is queued per expected box; boxes is that count.
    MessageBoxAnswerer answerer(QList<QMessageBox::StandardButton>(boxes, QMessageBox::Ok));
    // The factory captures outcome, phase and answerer by reference. Each application it makes
    // writes into outcome.record and counts answered boxes through answerer.
    WordExport::ExportWordWith(nullptr, folder, sheet, phase, [&]() -> std::unique_ptr<WordApplication> {
        auto word = std::make_unique<RecordKeeper>(outcome.record, phase, attaches, starts, alignment, failure);
        word->answerer = &answerer;
        return word;
    });
    // Read after ExportWordWith has returned, so every box the export showed is included.
    outcome.messages = answerer.seen();
    return outcome;
}

void checkBox(const MessageBoxAnswerer::Seen &box, const QString &text)
{
    // Each box must have the exact text, the program's fixed title, no icon and only an OK button.
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, QStringLiteral("TarnivoV2.1"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

} // namespace

class TestWordExport : public QObject
{
    Q_OBJECT

private slots:
    void typedSequence_data();
    void typedSequence();
    void priceNotANumber();
    void failures_data();
    void failures();
    void readOnlyDocumentIsKept();
    void noOffice_data();
    void noOffice();
    void moduleThatCannotLoad();
};

void TestWordExport::typedSequence_data()
{
    QTest::addColumn<ConfigurationSheet>("sheet");
    QTest::addColumn<bool>("attaches");
    QTest::addColumn<qint32>("alignment");
    QTest::addColumn<QStringList>("typed");

    {
        // Every boundary of the fill blanks, in rows spread over both frames.
        const QList<std::tuple<int, QString, QString, int>> rows = {
            {1, QStringLiteral("9"), QStringLiteral("Intel 奔腾4 2.4G"), 10},
            {2, QStringLiteral("10"), QStringLiteral("酷冷至尊"), 9},
            {3, QStringLiteral("99"), QStringLiteral("华硕 P4P800"), 9},
            {4, QStringLiteral("100"), QStringLiteral("金士顿 256M"), 8},
            {5, QStringLiteral("999"), QStringLiteral("希捷 80G"), 8},
            {6, QStringLiteral("1000"), QStringLiteral("ATI 9600"), 7},
            {8, QStringLiteral("9999"), QStringLiteral("先锋 DVD"), 7},
            {9, QStringLiteral("10000"), QStringLiteral("明基 刻录机"), 6},
            {13, QStringLiteral("99999"), QStringLiteral("三星 17寸"), 6},
            {14, QStringLiteral("100000"), QStringLiteral("实达 56K"), 5},
            {17, QStringLiteral("1234567"), QStringLiteral("森海塞尔"), 5},
            {20, QStringLiteral("-5"), QStringLiteral("爱普生"), 0},
            {23, QStringLiteral("12.5"), QStringLiteral("iRiver"), 9},
            {24, QStringLiteral("0"), QStringLiteral("赠品"), 10},
            {26, QStringLiteral("9.99"), QStringLiteral("TP-Link"), 10},
        };
        QList<std::tuple<int, QString, QString>> sheetRows;
        QStringList typed;
        // The fourth value is the expected padding. In this table it is 10 below 10 and drops by
        // one at 10, 100, 1000, 10000 and 100000. It stays 5 for 1234567 and is 0 for -5, while
        // 12.5 and 9.99 count by their size like whole numbers.
        for (const auto &[position, price, model, blanks] : rows) {
            sheetRows.append({position, price, model});
            typed << row(position, price, blanks, model);
        }
        const ConfigurationSheet sheet = sheetWith(sheetRows);
        typed << closingLines(sheet);
        QTest::newRow("fill blank boundaries") << sheet << true << WordValues::kAlignLeft << typed;
    }
    {
        const ConfigurationSheet sheet = sheetWith({});
        // With no priced rows, only the closing lines are typed between the opening and
        // wholeStory.
        QTest::newRow("all prices empty") << sheet << true << WordValues::kAlignLeft << closingLines(sheet);
    }
    {
        const ConfigurationSheet sheet = sheetWith({{7, QStringLiteral("150"), QString()}});
        // An empty model still gets a row whose last typed text is only the carriage return; 150
        // takes 8 blanks as in the table above.
        QTest::newRow("empty model") << sheet << true << WordValues::kAlignLeft
                                     << (row(7, QStringLiteral("150"), 8, QString()) + closingLines(sheet));
    }
    {
        // A new office; its empty document starts centred, so the export sets it left first.
        const ConfigurationSheet sheet = sheetWith({{26, QStringLiteral("80"), QStringLiteral("D-Link 8口")}});
        // attaches false adds start to the expected opening, and kAlignCentre adds
        // setAlignment(0).
        QTest::newRow("started office, centred start")
            << sheet << false << WordValues::kAlignCentre
            << (row(26, QStringLiteral("80"), 9, QStringLiteral("D-Link 8口")) + closingLines(sheet));
    }
}

void TestWordExport::typedSequence()
{
    QFETCH(ConfigurationSheet, sheet);
    QFETCH(bool, attaches);
    QFETCH(qint32, alignment);
    QFETCH(QStringList, typed);

    TestFolder folder;
    qint32 phase = 0;
    // No boxes are expected; when attaching fails, the office is always allowed to start.
    const Outcome outcome = exportWith(folder.path(), sheet, phase, 0, attaches, true, alignment);

    QCOMPARE(outcome.messages.size(), 0);
    // The full list is the opening, the typed rows, one wholeStory, then the closing alignment and
    // save.
    const QStringList expected = opening(attaches, alignment == WordValues::kAlignLeft) + typed +
                                 QStringList{QStringLiteral("wholeStory")} + closing(folder.path());
    QCOMPARE(outcome.record.calls, expected);

    // The phase moves to 1 before the alignment, 999 before the page numbers and 11 before the text size.
    const QStringList &calls = outcome.record.calls;
    const qsizetype alignmentRead = calls.indexOf(QStringLiteral("alignment"));
    const qsizetype addPageNumbers = calls.indexOf(QStringLiteral("addPageNumbers(1,0)"));
    const qsizetype fontSize = calls.indexOf(QStringLiteral("setFontSize(12)"));
    // With the default opening, alignment is index 5, addPageNumbers 6 and setFontSize 7. So calls
    // 0 to 4 must see phase 0, call 5 phase 1, call 6 phase 999, and every later call 11. An
    // inserted setAlignment(0) shifts the later indices and is checked against phase 1.
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const qint32 expectedPhase = i < alignmentRead ? 0 : i < addPageNumbers ? 1 : i < fontSize ? 999 : 11;
        QCOMPARE(outcome.record.phases[i], expectedPhase);
        // Every call, typed text included, must run under the wait cursor, and the cursor must be
        // gone once the export returns.
        QVERIFY2(outcome.record.busy[i], qPrintable(calls[i]));
    }
    QCOMPARE(phase, 11);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestWordExport::priceNotANumber()
{
    TestFolder folder;
    // Row 3's price is not a number, and row 5 comes after it.
    const ConfigurationSheet sheet = sheetWith({{1, QStringLiteral("1500"), QStringLiteral("AMD 2500+")},
                                                {3, QStringLiteral("abc"), QStringLiteral("华硕 A7N8X")},
                                                {5, QStringLiteral("600"), QStringLiteral("希捷 120G")}});
    qint32 phase = 0;
    const Outcome outcome = exportWith(folder.path(), sheet, phase, 1);

    // The row so far holds its label, the yen sign and the text; the rest of the list is never typed.
    const QStringList expected = opening() + row(1, QStringLiteral("1500"), 7, QStringLiteral("AMD 2500+")) +
                                 QStringList{type(label(3) + kYen + QStringLiteral("abc"))} + closing(folder.path());
    QCOMPARE(outcome.record.calls, expected);
    QCOMPARE(outcome.messages.size(), 1);
    checkBox(outcome.messages[0], QStringLiteral("Error - 13 - 类型不匹配 in header."));
    // The message came before the export went on to align and save.
    const qsizetype align = outcome.record.calls.size() - 2;
    QCOMPARE(outcome.record.messagesSeen[align - 1], 0);
    QCOMPARE(outcome.record.messagesSeen[align], 1);
    // The failure inside the typed list leaves the phase at 11, as in a clean export.
    QCOMPARE(phase, 11);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

namespace {

// A placeholder for the folder path, which is only known once failures() has made its TestFolder;
// it is replaced there before comparing.
const QString kFolder = QStringLiteral("%FOLDER%");

ConfigurationSheet failureSheet()
{
    return sheetWith({{1, QStringLiteral("1500"), QStringLiteral("AMD 2500+")},
                      {6, QStringLiteral("900"), QStringLiteral("ATI 9600")}});
}

// Fails the n-th call of one operation; with goneAfter, the office stays gone and
// every later alignment or save fails too.
class FailingWord : public RecordKeeper
{
public:
    FailingWord(SharedRecord &record, const qint32 &phase, Failure failure, bool goneAfter)
        : RecordKeeper(record, phase, true, true, WordValues::kAlignLeft, std::move(failure)), m_goneAfter(goneAfter)
    {
    }
    // The scheduled failure is checked first, inside RecordKeeper::setAlignment. Only if that
    // passes does a gone office throw the 462 error.
    void setAlignment(qint32 alignment) override
    {
        RecordKeeper::setAlignment(alignment);
        failIfGone();
    }
    void typeText(const QString &text) override
    {
        // Only a failing typeText can mark the office gone, and only when goneAfter is set. The
        // error is rethrown unchanged, so the export still sees it.
        try {
            RecordKeeper::typeText(text);
        } catch (const WordError &) {
            m_gone = m_goneAfter;
            throw;
        }
    }

private:
    void failIfGone()
    {
        if (m_gone)
            throw WordError(462, QStringLiteral("远程服务器机器不存在或不可用"));
    }
    bool m_goneAfter;
    bool m_gone = false;
};

} // namespace

void TestWordExport::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<bool>("goneAfter");
    QTest::addColumn<qint32>("previousPhase");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");

    const ConfigurationSheet sheet = failureSheet();
    const QStringList start = opening();
    // typed is row 1, row 6 and the closing lines. all adds wholeStory and the end, giving the
    // full list of an export that fails nowhere.
    const QStringList typed = row(1, QStringLiteral("1500"), 7, QStringLiteral("AMD 2500+")) +
                              row(6, QStringLiteral("900"), 8, QStringLiteral("ATI 9600")) + closingLines(sheet);
    // end holds the closing setAlignment(0) and saveAs. The last row keeps only the alignment: the
    // fourth typeText, the first text of row 6, fails and marks the office gone, so the recorded
    // setAlignment(0) throws and saveAs never comes.
    const QStringList end = closing(kFolder);
    const QStringList all = start + typed + QStringList{QStringLiteral("wholeStory")} + end;
    const QString error = QStringLiteral("Error - 462 - 远程服务器机器不存在或不可用");
    const QString inPhase = QStringLiteral(" in Word_format phase - ");
    const QString inHeader = QStringLiteral(" in header.");

    // A failure in the export's own steps ends it, reporting the phase reached.
    QTest::newRow("W4, first export") << QStringLiteral("addDocument") << 1 << false << 0 << start.mid(0, 3)
                                      << QStringList{error + inPhase + QStringLiteral(" 0")};
    // Both W4 rows expect attach, setVisible(1) and addDocument, the failing call recorded before
    // it throws. The reported phase is whatever the caller's variable already held: 0 in the row
    // above, 11 here.
    QTest::newRow("W4, after an earlier export") << QStringLiteral("addDocument") << 1 << false << 11 << start.mid(0, 3)
                                                 << QStringList{error + inPhase + QStringLiteral(" 11")};
    QTest::newRow("W5") << QStringLiteral("setViewType") << 1 << false << 0 << start.mid(0, 4)
                        << QStringList{error + inPhase + QStringLiteral(" 0")};
    // A failing alignment read is reported in phase 1, page numbers in 999 and font size in 11,
    // matching the phases typedSequence checks at those calls.
    QTest::newRow("W7") << QStringLiteral("alignment") << 1 << false << 0 << start.mid(0, 6)
                        << QStringList{error + inPhase + QStringLiteral(" 1")};
    QTest::newRow("W9") << QStringLiteral("addPageNumbers") << 1 << false << 0 << start.mid(0, 7)
                        << QStringList{error + inPhase + QStringLiteral(" 999")};
    QTest::newRow("W10") << QStringLiteral("setFontSize") << 1 << false << 0 << start
                         << QStringList{error + inPhase + QStringLiteral(" 11")};
    // saveAs is the last call, so a failing save still leaves the full list.
    QTest::newRow("W13") << QStringLiteral("saveAs") << 1 << false << 0 << all
                         << QStringList{error + inPhase + QStringLiteral(" 11")};
    // A failure inside typePriceList is reported there; the export then aligns and saves what was typed.
    QTest::newRow("W11 in header") << QStringLiteral("typeText") << 2 << false << 0 << (start + typed.mid(0, 2) + end)
                                   << QStringList{error + inHeader};
    // In the row above, the second typeText (the padding of row 1) fails. Two texts are recorded,
    // wholeStory is skipped, and the closing alignment and save follow. A failing wholeStory keeps
    // all calls instead.
    QTest::newRow("W12 in header") << QStringLiteral("wholeStory") << 1 << false << 0 << all
                                   << QStringList{error + inHeader};
    // The office went away while typing: typePriceList says so, then the alignment fails in phase 11.
    QTest::newRow("office gone in header")
        << QStringLiteral("typeText") << 4 << true << 0 << (start + typed.mid(0, 4) + end.mid(0, 1))
        << QStringList{error + inHeader, error + inPhase + QStringLiteral(" 11")};
}

void TestWordExport::failures()
{
    QFETCH(QString, operation);
    QFETCH(int, occurrence);
    QFETCH(bool, goneAfter);
    QFETCH(qint32, previousPhase);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);

    TestFolder folder;
    // Puts the real folder into the expected save call.
    calls.replaceInStrings(kFolder, folder.path());
    // Starting from previousPhase shows that a failure before the export sets a phase reports the
    // value carried in.
    qint32 phase = previousPhase;
    SharedRecord record;
    // One OK answer per expected box.
    MessageBoxAnswerer answerer(QList<QMessageBox::StandardButton>(messages.size(), QMessageBox::Ok));
    const Failure failure{operation, occurrence, 462, QStringLiteral("远程服务器机器不存在或不可用")};
    WordExport::ExportWordWith(nullptr, folder.path(), failureSheet(), phase, [&] {
        auto word = std::make_unique<FailingWord>(record, phase, failure, goneAfter);
        word->answerer = &answerer;
        return word;
    });

    QCOMPARE(record.calls, calls);
    QCOMPARE(answerer.count(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        checkBox(answerer.seen()[i], messages[i]);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Saving over a read-only 电脑配置单.doc fails, also for root: the export
// reports it in phase 11, the office is never asked to save, and the file stays.
void TestWordExport::readOnlyDocumentIsKept()
{
    TestFolder folder;
    const QString name = QStringLiteral("电脑配置单.doc");
    const QByteArray previous = QByteArrayLiteral("the previous document");
    folder.writeBytes(name, previous);
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(folder.filePath(name), readOnly));

    const ConfigurationSheet sheet = failureSheet();
    const QStringList typed = row(1, QStringLiteral("1500"), 7, QStringLiteral("AMD 2500+")) +
                              row(6, QStringLiteral("900"), 8, QStringLiteral("ATI 9600")) + closingLines(sheet);
    qint32 phase = 0;
    Outcome outcome = exportWith(folder.path(), sheet, phase, 1);
    const QStringList beforeTheSave = {QStringLiteral("wholeStory"), QStringLiteral("setAlignment(0)")};
    QCOMPARE(outcome.record.calls, opening() + typed + beforeTheSave);
    QCOMPARE(outcome.messages.size(), 1);
    checkBox(outcome.messages[0], QStringLiteral("Error - 75 - 路径/文件访问错误 in Word_format phase -  11"));
    QCOMPARE(folder.readBytes(name), previous);
    // The permission bits compared here still equal the read-only set, so the export did not
    // change them.
    QCOMPARE(QFileInfo(folder.filePath(name)).permissions() & 0x7077, readOnly);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Writable again, it is saved over.
    QVERIFY(QFile::setPermissions(folder.filePath(name), readOnly | QFile::WriteOwner));
    outcome = exportWith(folder.path(), sheet, phase, 0);
    QCOMPARE(outcome.messages.size(), 0);
    // A successful run shows no box and ends by saving into that same path.
    QCOMPARE(outcome.record.calls.last(), QStringLiteral("saveAs(%1)").arg(folder.filePath(name)));
}

void TestWordExport::noOffice_data()
{
    QTest::addColumn<bool>("moduleLoads");
    QTest::addColumn<QStringList>("calls");

    // A null factory result means no application, so nothing is recorded. One that neither
    // attaches nor starts is tried both ways, attach first.
    QTest::newRow("no office module") << false << QStringList{};
    QTest::newRow("no office to attach to or start")
        << true << QStringList{QStringLiteral("attach"), QStringLiteral("start")};
}

void TestWordExport::noOffice()
{
    QFETCH(bool, moduleLoads);
    QFETCH(QStringList, calls);

    TestFolder folder;
    // Starts at 999 and must still be 999 afterwards: without an office the export sets no phase.
    qint32 phase = 999;
    SharedRecord record;
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    WordExport::ExportWordWith(nullptr, folder.path(), sheetWith({{1, QStringLiteral("10"), QStringLiteral("x")}}),
                               phase, [&]() -> std::unique_ptr<WordApplication> {
                                   if (!moduleLoads)
                                       return nullptr;
                                   // Both flags are false, so attach and start each fail.
                                   return std::make_unique<RecordKeeper>(record, phase, false, false, 0, Failure{});
                               });
    QCOMPARE(record.calls, calls);
    QCOMPARE(answerer.count(), 1);
    checkBox(answerer.last(), QStringLiteral("您的电脑没有安装 MS Word！"));
    QCOMPARE(phase, 999);
    // Nothing is saved, so no document appears in the folder.
    QVERIFY(!folder.exists(QStringLiteral("电脑配置单.doc")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A program folder without the module, or with a file that is no module, means no office.
void TestWordExport::moduleThatCannotLoad()
{
    TestFolder empty;
    // create returns null both for a folder without the module file and for one whose file of that
    // name is not loadable.
    QVERIFY(!OfficeModule::create(empty.path(), OfficeModule::defaultOptions()));

    TestFolder broken;
    broken.writeBytes(OfficeModule::kFileName, QByteArrayLiteral("not a shared object"));
    QVERIFY(!OfficeModule::create(broken.path(), OfficeModule::defaultOptions()));

    qint32 phase = 0;
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    // The real loader is the factory here, and its null result must give the same single box as in
    // noOffice.
    WordExport::ExportWordWith(nullptr, broken.path(), ConfigurationSheet{}, phase,
                               [&] { return OfficeModule::create(broken.path(), OfficeModule::defaultOptions()); });
    QCOMPARE(answerer.count(), 1);
    checkBox(answerer.last(), QStringLiteral("您的电脑没有安装 MS Word！"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestWordExport)
#include "tst_word_export.moc"
