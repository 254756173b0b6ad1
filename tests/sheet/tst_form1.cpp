/*
 * Qt Test suite for the main sheet window Form1. Each slot builds a Form1 over a temporary
 * TestFolder, either empty, holding a copy of the shipped sys.ini, or holding lines the test
 * writes itself. It then checks loading, layout, menus, calculating, clearing, shortcuts,
 * accessibility, tab order and the recovery records kept beside sys.ini. A MessageBoxAnswerer is
 * created before any step that may show a box; it answers with the buttons it is given and records
 * each box's text, title, icon and buttons. The helpers reach controls only by object name through
 * findChild, so the tests rest on the names Form1 gives its widgets.
 */
#include "gui/Ui.h"
#include "settings/ModIni.h"
#include "sheet/Form1.h"
#include "sheet/SheetRecord.h"
#include "sheet/SheetRecovery.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Item texts of the named combo box in order, empty items included. The combo must exist, because
// its pointer is used unchecked.
QStringList entries(Form1 &w, const QString &combo)
{
    auto *list = w.findChild<QComboBox *>(combo);
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Text of the named QLabel, which must exist.
QString caption(Form1 &w, const QString &name)
{
    return w.findChild<QLabel *>(name)->text();
}

// A QLineEdit of that name gets the text. Otherwise the name must be an editable QComboBox, whose
// edit field gets the text without any item being picked.
void setText(Form1 &w, const QString &name, const QString &text)
{
    if (auto *edit = w.findChild<QLineEdit *>(name))
        edit->setText(text);
    else
        w.findChild<QComboBox *>(name)->setEditText(text);
}

// Reads the other way round from setText: a combo box is tried first and gives its current text;
// otherwise the name must be a line edit.
QString text(Form1 &w, const QString &name)
{
    if (auto *combo = w.findChild<QComboBox *>(name))
        return combo->currentText();
    return w.findChild<QLineEdit *>(name)->text();
}

// The main window over a copy of the shipped catalogue, loaded and shown.
struct ShownSheet
{
    // Declared before the window, so it is built first and can hand the window its path, and it
    // outlives the window.
    TestFolder folder;
    Form1 window{folder.path()};

    // The catalogue is copied before Load so that Load finds it. The result is whether the window
    // got exposed, for the caller's QVERIFY.
    bool show()
    {
        folder.copyShippedIni();
        window.Load();
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// The captions of Label31 and Label35 before any calculation and again after clearing, as the
// tests below compare.
const QString kClassStart = QStringLiteral("请先计算您的配置！");
const QString kBalanceStart =
    QStringLiteral("注意！：如果某项商品免费，请在“价格”中输入“0”！如果不填，则该项将不能导出文本！");

} // namespace

// QTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name without that suffix.
class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chineseFontAvailable();
    void startsWithShippedCatalogue();
    void catalogueGaps();
    void firstRunYesCreatesFile();
    void firstRunNoEndsWithoutFile();
    void layout_data();
    void layout();
    void menus();
    void calculateWritesSheet();
    void calculateFailuresKeepWhatStays_data();
    void calculateFailuresKeepWhatStays();
    void clearAfterCalculationAndTyping();
    void dialogsBelongToTheMainWindow_data();
    void dialogsBelongToTheMainWindow();
    // Before the shortcuts: once Exit has run, no modal box can.
    void sheetIsKeptWhileRunning();
    void leftoverIsOfferedOnce_data();
    void leftoverIsOfferedOnce();
    void leftoverOfARunningCopyIsNotOffered();
    void loneLocks_data();
    void loneLocks();
    void damagedLeftoversAreRefused_data();
    void damagedLeftoversAreRefused();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void ctrlXCutsASelection_data();
    void ctrlXCutsASelection();
    void discountListOpensAsWideAsItsBox();
    void longestEntryShownWhole();
    void accessibleNames();
    void tabOrderRowByRow();
    void typingNeverAddsAnEntry();
};

// Runs once before every test function, so the font checks below see the substitutions.
void TestForm1::initTestCase()
{
    Ui::installFontSubstitutions();
}

void TestForm1::chineseFontAvailable()
{
    // Fails with the name of the font package to install when no Simplified Chinese font exists.
    QVERIFY2(Ui::hasChineseFont(), "no Simplified Chinese font installed (fonts-wqy-zenhei)");
    // A font asked for by its Windows family name must resolve to an installed family that covers
    // Simplified Chinese.
    const QFontInfo info(Ui::windowsFont(QStringLiteral("宋体"), 9));
    QVERIFY2(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(info.family()),
             qPrintable(info.family()));
}

void TestForm1::startsWithShippedCatalogue()
{
    TestFolder folder;
    folder.copyShippedIni();
    MessageBoxAnswerer boxes;
    Form1 w(folder.path());
    // With the shipped catalogue present, Load returns Normal and shows no box.
    QCOMPARE(w.Load(), Form1::StartState::Normal);
    QCOMPARE(boxes.count(), 0);
    // Reads the same sys.ini independently, so that each list entry can be matched against its
    // catalogue key.
    ModIni ini(folder.path());
    int total = 0;
    // For every category, the list holds exactly entryCount items, each equal to its key's value.
    // The first item is not empty, and nothing is picked, so the edit text is empty.
    for (const ComponentCategory &row : componentCategories()) {
        const QStringList list = entries(w, row.modelListName());
        QCOMPARE(list.size(), row.entryCount);
        for (int n = 0; n < row.entryCount; ++n)
            QCOMPARE(list[n], ini.IniAccess("GET", ModIni::kSection, row.catalogueKey(n)));
        QVERIFY(!list[0].isEmpty());
        QCOMPARE(text(w, row.modelListName()), QString());
        total += int(list.size());
    }
    // The sum of all categories' entry counts in the shipped catalogue.
    QCOMPARE(total, 540);
    // Start values: quantity 1 and discount 10.
    QCOMPARE(text(w, "Text1"), QStringLiteral("1"));
    QCOMPARE(text(w, "Combo1"), QStringLiteral("10"));
    QCOMPARE(caption(w, "Label31"), kClassStart);
    QCOMPARE(caption(w, "Label35"), kBalanceStart);
}

void TestForm1::catalogueGaps()
{
    TestFolder folder;
    // Only a few keys are written. The lists below show that each list still gets its full count
    // of entries, with a key's value at its index and an empty entry wherever there is no usable
    // value.
    folder.writeIni({"[Message to Display]", "skin=", "color=0", "CPU1=Intel", "CPU3=AMD", "光驱一5=先锋", "光驱15=no",
                     "软驱10=no", "CPU20=no", "主板0=Failed board", "显示器29=最后"});
    Form1 w(folder.path());
    QCOMPARE(w.Load(), Form1::StartState::Normal);
    // Combo2 has 20 entries: Intel at index 1, AMD at index 3 and empty text everywhere else.
    QStringList cpu(20, QString());
    cpu[1] = "Intel";
    cpu[3] = "AMD";
    QCOMPARE(entries(w, "Combo2"), cpu);
    QStringList drive(20, QString());
    drive[5] = QStringLiteral("先锋");
    QCOMPARE(entries(w, "Combo9"), drive);
    QCOMPARE(entries(w, "Combo10"), QStringList(20, QString()));
    QCOMPARE(entries(w, "Combo11"), QStringList(10, QString()));
    QCOMPARE(entries(w, "Combo4"), QStringList(30, QString()));
    QCOMPARE(entries(w, "Combo7"), QStringList(30, QString()));
    // Index 29 fills the last of Combo14's 30 entries.
    QCOMPARE(entries(w, "Combo14").last(), QStringLiteral("最后"));
}

void TestForm1::firstRunYesCreatesFile()
{
    TestFolder folder;
    // With no sys.ini, the one prompt is answered Yes.
    MessageBoxAnswerer boxes({QMessageBox::Yes});
    Form1 w(folder.path());
    QCOMPARE(w.Load(), Form1::StartState::Created);
    QCOMPARE(boxes.count(), 1);
    // The prompt breaks its lines with a bare \r.
    QCOMPARE(boxes.last().text, QStringLiteral("没有找到 sys.ini\r创建一个吗?\r"));
    QCOMPARE(boxes.last().title, QStringLiteral("INI File Error"));
    QCOMPARE(boxes.last().icon, QMessageBox::NoIcon);
    QCOMPARE(boxes.last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes.last().defaultButton, QMessageBox::Yes);
    // The created file holds only a section and an empty Message key, with CRLF line ends.
    QCOMPARE(folder.readBytes("sys.ini"), QByteArray("[Message to Display]\r\nMessage=\r\n"));
    // In this run the lists get no entries at all, not even empty ones.
    for (const ComponentCategory &row : componentCategories())
        QCOMPARE(entries(w, row.modelListName()).size(), 0);

    // The next start finds the file: every list holds its count of empty entries.
    Form1 again(folder.path());
    QCOMPARE(again.Load(), Form1::StartState::Normal);
    QCOMPARE(entries(again, "Combo4"), QStringList(30, QString()));
}

// No sys.ini, and the user answers No: the program ends before any window of
// its own shows and writes nothing. The staged program runs in a program folder
// of its own, on an X server with a window manager, and the answer is a key
// press on the prompt.
void TestForm1::firstRunNoEndsWithoutFile()
{
    // Each external tool must be on the PATH; the failure names the missing one.
    for (const QString &tool : {u"Xvfb"_s, u"openbox"_s, u"xdotool"_s, u"xprop"_s})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool + u" is not installed"_s));
    TestFolder folder;
    // The built program is copied into an empty folder, so it starts there with no sys.ini beside
    // it.
    QVERIFY(QFile::copy(TestFolder::distDir() + u"/tarnivo"_s, folder.filePath(u"tarnivo"_s)));

    // Asks the process to end, and kills it if it has not ended within 5 s. The second wait lets
    // the killed process be reaped.
    const auto stop = [](QProcess &process) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    };
    // An X server of the test's own, open only to clients that hold its cookie:
    // an authority entry for any display. Xvfb takes a free display and writes
    // its number to the descriptor given. It does not start afresh when its last
    // client leaves, which could drop the window manager as it connects.
    TestFolder xFolder;
    // 16 random bytes, filled as four 32-bit words from the system generator.
    QByteArray cookie(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(cookie.data()), 4);
    QByteArray authority("\xFF\xFF", 2); // family: any
    // Address and display number empty (any), then the name of the scheme and the cookie.
    for (const QByteArray &field : {QByteArray(), QByteArray(), QByteArray("MIT-MAGIC-COOKIE-1"), cookie})
        authority += QByteArray(1, char(field.size() >> 8)) + char(field.size() & 0xFF) + field;
    xFolder.writeBytes(u"authority"_s, authority);
    QProcess xvfb;
    // The scope guards run in reverse order of declaration: the program stops first, then the
    // window manager, then Xvfb.
    const auto stopXvfb = qScopeGuard([&] { stop(xvfb); });
    // With -displayfd 1, Xvfb writes the display number it chose to its standard output, which
    // this QProcess reads. With -nolisten tcp it takes local connections only.
    xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-auth"_s, xFolder.filePath(u"authority"_s), u"-screen"_s, u"0"_s,
                           u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
    // Waits up to 15 s for the line with the display number.
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 15000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A line such as "7\n" becomes DISPLAY ":7".
    environment.insert(u"DISPLAY"_s, u":"_s + QString::fromLatin1(xvfb.readLine()).trimmed());
    environment.insert(u"XAUTHORITY"_s, xFolder.filePath(u"authority"_s));
    // Forces the X platform and drops any Wayland display, so the program and the tools connect
    // only to this server.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    // Runs an X tool on that display, for at most 15 s; its output. (The steps'
    // limits add up to less than the test function's.)
    const auto x = [&](const QString &tool, const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Each tool runs under timeout 15. The 20 s wait leaves a margin above that, so a hung
        // tool cannot stall the test.
        process.start(u"timeout"_s, QStringList{u"15"_s, tool} + arguments);
        process.waitForFinished(20000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };

    QProcess windowManager;
    const auto stopWindowManager = qScopeGuard([&] { stop(windowManager); });
    windowManager.setProcessEnvironment(environment);
    windowManager.start(u"openbox"_s, QStringList{});
    // The window manager sets _NET_SUPPORTING_WM_CHECK on the root window once it is running, and
    // xprop then prints a window id.
    QTRY_VERIFY_WITH_TIMEOUT(x(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).contains(u"window id"_s),
                             15000);

    QProcess program;
    const auto stopProgram = qScopeGuard([&] { stop(program); });
    program.setProcessEnvironment(environment);
    program.start(folder.filePath(u"tarnivo"_s), QStringList{});
    QVERIFY(program.waitForStarted());
    // --sync waits until a visible window with exactly that title exists. The first id found is
    // kept.
    const QString prompt =
        x(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^INI File Error$"_s})
            .section(u'\n', 0, 0);
    QVERIFY2(!prompt.isEmpty(), "no first-run prompt titled INI File Error");
    // No visible window with the main title may exist while the prompt waits for its answer.
    QVERIFY2(x(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^TarnivoV2\\.1$"_s}).isEmpty(),
             "the main window shows behind the prompt");
    // Activated first, so the key press reaches the prompt.
    x(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, prompt});
    x(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, u"alt+n"_s}); // the button "&No"

    // The program must end by itself with exit code 0.
    QVERIFY2(program.waitForFinished(20000), "the program did not end after No");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The folder still holds only the program: no sys.ini and no hidden file were written.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"tarnivo"_s});
}

void TestForm1::layout_data()
{
    // One row per widget: its object name, the object name of its parent, and its rectangle in
    // twips.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    // Frames sit directly in the central widget, named client. The row controls sit inside their
    // frames.
    QTest::newRow("Frame1") << "Frame1"
                            << "client" << QRect(120, 120, 5295, 5295);
    QTest::newRow("Frame2") << "Frame2"
                            << "client" << QRect(5520, 120, 5655, 5295);
    QTest::newRow("Frame3") << "Frame3"
                            << "client" << QRect(120, 5520, 3135, 1935);
    QTest::newRow("Frame4") << "Frame4"
                            << "client" << QRect(3360, 5520, 4455, 1935);
    QTest::newRow("row 1 label") << "SkinLabel3"
                                 << "Frame1" << QRect(120, 480, 855, 255);
    QTest::newRow("row 1 model") << "Combo2"
                                 << "Frame1" << QRect(1200, 480, 2775, 300);
    QTest::newRow("row 13 price") << "Text14"
                                  << "Frame1" << QRect(4080, 4800, 975, 270);
    QTest::newRow("row 14 label") << "SkinLabel16"
                                  << "Frame2" << QRect(120, 480, 1335, 255);
    QTest::newRow("row 26 model") << "Combo27"
                                  << "Frame2" << QRect(1560, 4800, 2775, 300);
    QTest::newRow("row 23 label") << "SkinLabel25"
                                  << "Frame2" << QRect(120, 3720, 1215, 255);
    QTest::newRow("quantity") << "Text1"
                              << "Frame3" << QRect(1200, 360, 1335, 270);
    QTest::newRow("discount") << "Combo1"
                              << "Frame3" << QRect(1200, 840, 1335, 300);
    QTest::newRow("total") << "Text28"
                           << "Frame3" << QRect(1200, 1320, 1335, 315);
    QTest::newRow("advice") << "Label35"
                            << "Frame4" << QRect(120, 1200, 4095, 615);
    QTest::newRow("calculate") << "Command1"
                               << "client" << QRect(8160, 5640, 1215, 855);
    QTest::newRow("exit") << "Command5"
                          << "client" << QRect(9480, 7080, 1695, 375);
    QTest::newRow("scroll") << "VScroll1"
                            << "client" << QRect(7920, 5640, 135, 1815);
}

void TestForm1::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    TestFolder folder;
    Form1 w(folder.path());
    auto *widget = w.findChild<QWidget *>(name);
    QVERIFY(widget);
    // The widget must sit in the expected container.
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    // The geometry is the twips rectangle converted by Ui::twipsRect, relative to the parent
    // widget.
    QCOMPARE(widget->geometry(), Ui::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    // Resizing the window moves and stretches nothing.
    w.show();
    w.resize(w.width() + 200, w.height() + 150);
    QCOMPARE(widget->geometry(), Ui::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestForm1::menus()
{
    TestFolder folder;
    Form1 w(folder.path());
    QCOMPARE(w.windowTitle(), QStringLiteral("TarnivoV2.1"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The client area is a fixed 754 by 508 pixels once shown.
    QCOMPARE(w.centralWidget()->size(), QSize(754, 508));
    QVERIFY(!w.windowIcon().isNull());
    QStringList titles;
    // Each menu as objectName:title, in menu bar order.
    for (QAction *menu : w.menuBar()->actions())
        titles << menu->objectName() + ":" + menu->text();
    QCOMPARE(titles,
             QStringList({"cz:操作(&D)", "dc:导出(&O)", "skins:更换皮肤(&S)", "color:主题颜色(&C)", "help:帮助(&H)"}));
    // Each action as its object name, then ":text" unless it is a separator, then ":shortcut" when
    // it has one. For example "cx:最新价格查寻:Ctrl+S", while a separator gives only "line1".
    auto items = [&](const QString &menu) {
        QStringList out;
        for (QAction *a : w.findChild<QMenu *>(menu)->actions())
            out << a->objectName() + (a->isSeparator() ? QString() : ":" + a->text()) +
                       (a->shortcut().isEmpty() ? QString() : ":" + a->shortcut().toString());
        return out;
    };
    QCOMPARE(items("cz"), QStringList({"cx:最新价格查寻:Ctrl+S", "line1", "tc:退出:Ctrl+X"}));
    QCOMPARE(items("dc"), QStringList({"word:生成WORD文档:Ctrl+W", "txt:生成TXT文档:Ctrl+T"}));
    QCOMPARE(items("help"), QStringList({"about:关于TarnivoV2.1:Ctrl+A"}));
    QCOMPARE(items("skins"),
             QStringList({"B_Studio:B_Studio", "chizh:chizh", "galaxy:galaxy", "green:green", "Mac:Mac", "Media:Media",
                          "metallic:metallic", "Paper:Paper", "TopSecret:TopSecret", "Web_II:Web_II", "winaqua:winaqua",
                          "Zhelezo:Zhelezo", "line2", "otherskins:其它皮肤"}));
    // The colour menu holds 11 actions: the default colour, a separator, and numbered colours
    // ending with c9.
    const QStringList colours = items("color");
    QCOMPARE(colours.size(), 11);
    QCOMPARE(colours[0], QStringLiteral("c0:默认颜色"));
    QCOMPARE(colours[1], QStringLiteral("line3"));
    QCOMPARE(colours[10], QStringLiteral("c9:9#主题颜色"));

    // Fonts and colours the sheet asks for.
    QCOMPARE(w.findChild<QPushButton *>("Command1")->font().family(), Ui::installedFamily(QStringLiteral("幼圆")));
    QCOMPARE(w.findChild<QPushButton *>("Command1")->font().pointSizeF(), 15.0);
    QCOMPARE(w.findChild<QLabel *>("SkinLabel3")->font().family(),
             Ui::installedFamily(QStringLiteral("MS Sans Serif")));
    QCOMPARE(w.findChild<QComboBox *>("Combo1")->lineEdit()->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(w.findChild<QLineEdit *>("Text28")->palette().color(QPalette::Text), QColor(255, 128, 128));
    // The hue scroll bar ranges up to 100 and starts at 0.
    QCOMPARE(w.findChild<QScrollBar *>("VScroll1")->maximum(), 100);
    QCOMPARE(w.findChild<QScrollBar *>("VScroll1")->value(), 0);
    // Object names repeat: SkinLabel1 occurs once inside Frame2, and SkinLabel2 occurs twice in
    // the window. A findChild by either name therefore returns just one of them.
    QCOMPARE(w.findChild<QGroupBox *>("Frame2")->findChildren<QLabel *>("SkinLabel1").size(), 1);
    QCOMPARE(w.findChildren<QLabel *>("SkinLabel2").size(), 2);
}

void TestForm1::calculateWritesSheet()
{
    TestFolder folder;
    Form1 w(folder.path());
    // Prices 999 + 499 + 2502 = 4000, quantity 2, discount 9 (90 %).
    setText(w, "Text2", "999");
    setText(w, "Text7", "499");
    setText(w, "Text4", "2502");
    setText(w, "Text1", "2");
    setText(w, "Combo1", "9");
    // Created after the typing, so a count of 0 means the click itself showed no box.
    MessageBoxAnswerer boxes;
    w.findChild<QPushButton *>("Command1")->click();
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(text(w, "Text28"), QStringLiteral("7200"));                           // 4000 × 2 × 0.9
    QCOMPARE(caption(w, "Label31"), QStringLiteral("价位较低的电脑，适合办公。")); // 3600 a set
    QCOMPARE(caption(w, "Label35"), QStringLiteral("您的显卡太次了！发挥不出CPU的效能！"));
    // The values of the last calculation are kept for the exports.
    QCOMPARE(w.calculationValues().TotalPrice, 7200);
    QCOMPARE(w.calculationValues().Quantity, 2);
}

void TestForm1::calculateFailuresKeepWhatStays_data()
{
    // Columns: the box to fill, the text put in it, Text28 afterwards, whether the class caption
    // left its start text, and a part of the error box's text.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("classChanged");
    QTest::addColumn<QString>("message");
    // Quantity 0 leaves the total "0" and reports a division by zero.
    QTest::newRow("quantity 0") << "Text1"
                                << "0"
                                << "0" << false << "除数为零";
    // With Text4 at 1001, a CPU price of -1 gives a total of 1000, and the class caption changes,
    // yet a division by zero is still reported.
    QTest::newRow("cpu -1") << "Text2"
                            << "-1"
                            << "1000" << true << "除数为零";
    // In the rows where Text28 stays "old", nothing was written before the failure.
    QTest::newRow("memory letters") << "Text5"
                                    << "abc"
                                    << "old" << false << "“内存”";
    QTest::newRow("blank price") << "Text27"
                                 << " "
                                 << "old" << false << "类型不匹配";
    QTest::newRow("discount empty") << "Combo1"
                                    << ""
                                    << "old" << false << "“折扣”";
    // 1e12 overflows the quantity.
    QTest::newRow("quantity huge") << "Text1"
                                   << "1e12"
                                   << "old" << false << "溢出";
}

void TestForm1::calculateFailuresKeepWhatStays()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, total);
    QFETCH(bool, classChanged);
    QFETCH(QString, message);
    TestFolder folder;
    Form1 w(folder.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // "old" is put in first, so a row can tell whether the total was written.
    setText(w, "Text28", "old");
    // A nonzero price of 1001 in Text4.
    setText(w, "Text4", "1001");
    setText(w, box, value);
    // The single error box is answered Ok.
    MessageBoxAnswerer boxes({QMessageBox::Ok});
    w.Calculate();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("TarnivoV2.1"));
    QCOMPARE(boxes.last().buttons, QMessageBox::Ok);
    QVERIFY2(boxes.last().text.contains(message), qPrintable(boxes.last().text));
    QCOMPARE(text(w, "Text28"), total);
    QCOMPARE(caption(w, "Label31") != kClassStart, classChanged);
    // No row changes the balance caption.
    QCOMPARE(caption(w, "Label35"), kBalanceStart);
    // Focus ends on the failing box, or on a child of it, such as a combo box's own line edit.
    QWidget *focus = w.focusWidget();
    QVERIFY(focus);
    QVERIFY2(focus->objectName() == box || focus->parentWidget()->objectName() == box, qPrintable(focus->objectName()));
}

void TestForm1::clearAfterCalculationAndTyping()
{
    TestFolder folder;
    folder.copyShippedIni();
    Form1 w(folder.path());
    w.Load();
    auto *cpu = w.findChild<QComboBox *>("Combo2");
    // Picks catalogue entry 3 in the CPU list.
    cpu->setCurrentIndex(3);
    setText(w, "Combo3", QStringLiteral("自己输入的风扇"));
    setText(w, "Text2", "1200");
    setText(w, "Combo1", "8.5");
    setText(w, "Text1", "3");
    w.Calculate();
    QCOMPARE(caption(w, "Label35"), QStringLiteral("您的显卡太次了！发挥不出CPU的效能！"));
    // Hand-typed text in the total, to show that clearing removes it too.
    setText(w, "Text28", QStringLiteral("手写的总价"));
    const QStringList before = entries(w, "Combo2");
    // A second pass shows that clearing an already cleared sheet gives the same state.
    for (int pass = 0; pass < 2; ++pass) {
        w.ClearSheet();
        QCOMPARE(text(w, "Text1"), QStringLiteral("1"));
        QCOMPARE(text(w, "Combo1"), QStringLiteral("10"));
        QCOMPARE(text(w, "Combo2"), QString());
        QCOMPARE(text(w, "Combo3"), QString());
        QCOMPARE(text(w, "Text2"), QString());
        QCOMPARE(text(w, "Text28"), QString());
        QCOMPARE(caption(w, "Label31"), kClassStart);
        QCOMPARE(caption(w, "Label35"), kBalanceStart);
        // Clearing keeps every catalogue entry.
        QCOMPARE(entries(w, "Combo2"), before);
    }
    // Calculate right after clearing: a free machine, no balance note.
    w.Calculate();
    // No prices, quantity 1 and discount 10 give 0.
    QCOMPARE(text(w, "Text28"), QStringLiteral("0"));
    QCOMPARE(caption(w, "Label31"), QStringLiteral("免费的？！不要白不要！"));
    QCOMPARE(caption(w, "Label35"), QString());
}

void TestForm1::shortcutsRunTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("focus");
    // Each letter key paired with the object name of its menu action.
    const std::pair<int, const char *> shortcuts[] = {
        {Qt::Key_S, "cx"}, {Qt::Key_W, "word"}, {Qt::Key_T, "txt"}, {Qt::Key_A, "about"}, {Qt::Key_X, "tc"},
    };
    // A price box, a model list, the discount list and a button: where Ctrl+A would otherwise
    // select. The boxes hold text with none of it selected, where Ctrl+X has nothing to cut.
    // Exit comes last: once it has ended the event loop, no modal box of a later case could run.
    for (const auto &[key, action] : shortcuts) {
        for (const char *focus : {"Text2", "Combo2", "Combo1", "Command1"}) {
            // Qt's letter key codes equal their upper-case ASCII codes, so a row reads like
            // "Ctrl+S in Text2". That makes 5 keys × 4 controls = 20 rows.
            QTest::addRow("Ctrl+%c in %s", char(key), focus)
                << key << QString::fromLatin1(action) << QString::fromLatin1(focus);
        }
    }
}

void TestForm1::shortcutsRunTheirCommands()
{
    QFETCH(int, key);
    QFETCH(QString, action);
    QFETCH(QString, focus);
    TestFolder folder;
    Form1 w(folder.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    auto *control = w.findChild<QWidget *>(focus);
    QVERIFY(control);
    // A push button holds no text, so it is neither filled nor checked.
    const bool holdsText = !qobject_cast<QPushButton *>(control);
    if (holdsText)
        setText(w, focus, "9");
    control->setFocus();
    auto *item = w.findChild<QAction *>(action);
    QVERIFY(item);
    // The browser and the office are heavy and have tests of their own: here only the
    // routing of their shortcuts is checked.
    if (action == "cx" || action == "word")
        disconnect(item, &QAction::triggered, nullptr, nullptr);
    // Counts the action's triggered signal even where its receivers were disconnected.
    QSignalSpy fired(item, &QAction::triggered);
    // Only the text export says something: that the document is made.
    MessageBoxAnswerer boxes(action == "txt" ? QList{QMessageBox::Ok} : QList<QMessageBox::StandardButton>{});
    // The key press goes to the focused control itself, as a user's would.
    QTest::keyClick(control, Qt::Key(key), Qt::ControlModifier);
    // The action fires exactly once.
    QCOMPARE(fired.count(), 1);
    if (holdsText)
        QCOMPARE(text(w, focus), QStringLiteral("9"));
    if (action == "txt") {
        // The text export writes its document into the program folder.
        QVERIFY(folder.exists(QStringLiteral("电脑配置单.txt")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Export"));
    } else if (action == "about") {
        // The About window is found among the top-level widgets by its name Form2. It is closed so
        // that no later case meets it.
        QWidget *about = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == "Form2" && top->isVisible())
                about = top;
        QVERIFY(about);
        about->close();
    } else if (action == "tc") {
        QVERIFY(!w.isVisible()); // Exit closes every window
    }
}

void TestForm1::ctrlXCutsASelection_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("listOpen");
    // Six boxes with their list closed. Combo1 also appears among the two with their list open.
    for (const char *focus : {"Text2", "Text27", "Text1", "Text28", "Combo2", "Combo1"})
        QTest::addRow("%s", focus) << QString::fromLatin1(focus) << false;
    for (const char *focus : {"Combo14", "Combo1"})
        QTest::addRow("%s, its list open", focus) << QString::fromLatin1(focus) << true;
}

// With part of a box's text selected, Ctrl+X cuts that part to the clipboard and the program
// goes on; the menu's Exit does not run.
void TestForm1::ctrlXCutsASelection()
{
    QFETCH(QString, focus);
    QFETCH(bool, listOpen);
    ShownSheet sheet;
    QVERIFY(sheet.show());
    Form1 &w = sheet.window;
    w.activateWindow();
    auto *control = w.findChild<QWidget *>(focus);
    QVERIFY(control);
    // "1234" with the selection (1, 2) leaves "23" selected.
    setText(w, focus, u"1234"_s);
    auto *combo = qobject_cast<QComboBox *>(control);
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(control);
    control->setFocus();
    edit->setSelection(1, 2); // "23"
    // Cleared, so the check below sees only this cut.
    QApplication::clipboard()->clear();
    // Exit would end the test's event loop for good: only that it is asked for is counted.
    auto *exit = w.findChild<QAction *>(u"tc"_s);
    // Every receiver of Exit is removed. The spy then shows whether Exit was asked for.
    disconnect(exit, &QAction::triggered, nullptr, nullptr);
    QSignalSpy exits(exit, &QAction::triggered);
    QWidget *target = control;
    // With the list open, the key goes to the popup view. The edit field's selection must survive
    // the opening.
    if (listOpen) {
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        target = combo->view();
        QCOMPARE(edit->selectedText(), u"23"_s);
    }
    QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
    // "1234" without "23" leaves "14".
    QCOMPARE(text(w, focus), u"14"_s);
    QCOMPARE(QApplication::clipboard()->text(), u"23"_s);
    // The cut also closes the open list.
    if (listOpen)
        QTRY_VERIFY(!combo->view()->isVisible());
    // A queued Exit would run before anything queued after it: wait for a marker queued now.
    bool marked = false;
    QMetaObject::invokeMethod(
        &w, [&marked] { marked = true; }, Qt::QueuedConnection);
    // Once the marker has run, any Exit queued by the key press would have run too.
    QTRY_VERIFY(marked);
    QCOMPARE(exits.count(), 0);
    QVERIFY(w.isVisible());

    // With nothing selected any more, the same key is Exit again.
    QVERIFY(!edit->hasSelectedText());
    // Reopened, because the cut closed it.
    if (listOpen) {
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
    }
    QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
    // QTRY, because Exit may arrive through the event queue.
    QTRY_COMPARE(exits.count(), 1);
}

void TestForm1::discountListOpensAsWideAsItsBox()
{
    ShownSheet sheet;
    QVERIFY(sheet.show());
    Form1 &w = sheet.window;
    // The model lists open wider than their box, for their long names; the discount list does not.
    for (const char *name : {"Combo1", "Combo2"}) {
        auto *combo = w.findChild<QComboBox *>(name);
        combo->showPopup();
        // The open list is the top-level window that holds the view.
        QWidget *popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        if (QLatin1String(name) == "Combo1")
            QCOMPARE(popup->width(), combo->width());
        else
            QVERIFY2(popup->width() > combo->width() + 100, qPrintable(QString::number(popup->width())));
        combo->hidePopup();
    }
}

// Every model list opens wide enough for its longest entry (within the
// screen's work area), so no entry is cut; a box that shows its entry cut
// keeps its size and gives the whole entry as its tooltip.
void TestForm1::longestEntryShownWhole()
{
    ShownSheet sheet;
    QVERIFY(sheet.show());
    Form1 &w = sheet.window;
    // The popups must fit inside the screen's work area.
    const QRect work = w.screen()->availableGeometry();
    QComboBox *longestList = nullptr;
    // The entry whose text is widest in its list's font, across all lists: the list, its index and
    // the width.
    int longestAt = -1, longestWidth = 0;
    for (const ComponentCategory &row : componentCategories()) {
        auto *combo = w.findChild<QComboBox *>(row.modelListName());
        QVERIFY(combo);
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QTRY_VERIFY(view->window()->isVisible());
        const QString where = row.modelListName() + u": "_s;
        QVERIFY2(work.contains(view->window()->geometry()),
                 qPrintable(where + u"the open list leaves the work area"_s));
        for (int i = 0; i < combo->count(); ++i) {
            // The width that the view asks for to show the row whole.
            const int need = view->sizeHintForIndex(combo->model()->index(i, 0)).width();
            // Across: the part of the entry's row inside the open list (rows below are scrolled to).
            const QRect entry = view->visualRect(combo->model()->index(i, 0));
            // The row's visible width, clipped to the viewport. For example, a row spanning -10 to
            // 299 in a 250-pixel viewport gives min(299, 249) − max(-10, 0) + 1 = 250.
            const int shown = std::min(entry.right(), view->viewport()->width() - 1) - std::max(entry.left(), 0) + 1;
            // A row may be cut only when the popup is already as wide as the whole work area.
            QVERIFY2(shown >= need || view->window()->width() == work.width(),
                     qPrintable(where + combo->itemText(i) +
                                QStringLiteral(" needs %1 pixels, shows %2").arg(need).arg(shown)));
            // Measured in the combo's own font, as its edit field would show the text.
            const int text = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
            if (text > longestWidth)
                longestWidth = text, longestList = combo, longestAt = i;
        }
        combo->hidePopup();
        // Each popup must be closed before the next one opens.
        QTRY_VERIFY(!view->window()->isVisible());
    }
    QVERIFY(longestList);
    // The longest entry is longer than its box: picked, it shows cut, and its tooltip holds it whole.
    const QSize size = longestList->size();
    QLineEdit *box = longestList->lineEdit();
    // Sends a ToolTip help event to the centre of the edit field. It returns the tooltip's text
    // when one shows, and empty text otherwise.
    auto tipFor = [&] {
        const QPoint where = box->rect().center();
        QHelpEvent help(QEvent::ToolTip, where, box->mapToGlobal(where));
        QApplication::sendEvent(box, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // A short typed text fits in the box, so no tooltip appears.
    longestList->setCurrentIndex(0);
    longestList->setEditText(QStringLiteral("酷睿"));
    QCOMPARE(tipFor(), QString());
    longestList->setCurrentIndex(longestAt);
    // Picking the longest entry leaves the box's size unchanged.
    QCOMPARE(longestList->size(), size);
    // The text is wider than the edit field, so it shows cut.
    QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) > box->width(), qPrintable(box->text()));
    QCOMPARE(tipFor(), longestList->itemText(longestAt));
    QToolTip::hideText();
}

void TestForm1::accessibleNames()
{
    TestFolder folder;
    Form1 w(folder.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // What a screen reader reads for each box and list: its row and column.
    QHash<QString, QString> expected = {
        {"Text1", "数量"},
        {"Combo1", "折扣"},
        {"Text28", "总体价格"},
    };
    // Every category adds two names: the list "label 品牌型号" and the price box "label 价格".
    for (const ComponentCategory &row : componentCategories()) {
        expected.insert(row.modelListName(), QString::fromUtf16(row.label) + u" 品牌型号"_s);
        expected.insert(row.priceBoxName(), QString::fromUtf16(row.label) + u" 价格"_s);
    }
    QCOMPARE(expected.value("Combo2"), QStringLiteral("CPU 品牌型号"));
    QCOMPARE(expected.value("Text7"), QStringLiteral("显卡 价格"));
    // 55 = 3 fixed names + 2 × 26, which means 26 categories if no name repeats.
    QCOMPARE(expected.size(), 55);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        auto *control = w.findChild<QWidget *>(it.key());
        QVERIFY2(control, qPrintable(it.key()));
        QCOMPARE(control->accessibleName(), it.value());
        // A list is read by its field name and then by its text, whatever its text.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible, qPrintable(it.key()));
        QCOMPARE(accessible->text(QAccessible::Name), it.value());
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // Typed text changes neither the name of a list nor anything else except its value and
            // its text interface, which then give the typed text.
            combo->setEditText(QStringLiteral("英特尔 酷睿Ultra 7 265K"));
            QCOMPARE(accessible->text(QAccessible::Name), it.value());
            QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("英特尔 酷睿Ultra 7 265K"));
            QVERIFY2(accessible->textInterface(), qPrintable(it.key()));
            QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()),
                     QStringLiteral("英特尔 酷睿Ultra 7 265K"));
        }
    }
    // The hue scroll bar by its purpose; an empty label as empty, not by its frame's title.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.findChild<QScrollBar *>("VScroll1"))->text(QAccessible::Name),
             QStringLiteral("主题颜色"));
    // Cleared, so its accessible name must be empty too.
    auto *advice = w.findChild<QLabel *>("Label35");
    advice->clear();
    QCOMPARE(QAccessible::queryAccessibleInterface(advice)->text(QAccessible::Name), QString());
    // Labels, buttons and menu items are read by their captions.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.findChild<QPushButton *>("Command1"))->text(QAccessible::Name),
             QStringLiteral("计算"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.findChild<QLabel *>("Label31"))->text(QAccessible::Name),
             kClassStart);
}

void TestForm1::dialogsBelongToTheMainWindow_data()
{
    QTest::addColumn<QString>("command");
    // The rows are a message box with a null parent, a calculation that fails, the text export
    // button and the Open Skin action.
    QTest::newRow("a box that names no window") << "message";
    QTest::newRow("a failed calculation") << "Command1";
    QTest::newRow("the text export") << "Command8";
    QTest::newRow("Open Skin") << "otherskins";
}

// Every dialog the main window opens is transient for it: a compositor that centres a dialog
// over its window (on Wayland, where the program cannot place one) learns the window from that.
void TestForm1::dialogsBelongToTheMainWindow()
{
    QFETCH(QString, command);
    ShownSheet sheet;
    QVERIFY(sheet.show());
    Form1 &w = sheet.window;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    setText(w, "Text1", "x"); // makes 计算 fail at once

    // QPointer reads null if the window is destroyed before the check.
    QPointer<QWindow> owner;
    QString shown;
    QTimer poll;
    // Every 20 ms, looks for an active modal widget that has a native window. It records its class
    // name and transient parent, then closes the dialog so the call that opened it returns.
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->windowHandle())
            return;
        shown = dialog->metaObject()->className();
        owner = dialog->windowHandle()->transientParent();
        dialog->close();
    });
    poll.start(20);
    // A null parent must still produce a box that is transient for the main window.
    if (command == "message")
        Ui::showMessage(nullptr, QStringLiteral("内容"), Ui::kProgramTitle);
    else if (auto *button = w.findChild<QPushButton *>(command))
        button->click();
    else
        w.findChild<QAction *>(command)->trigger();
    QVERIFY2(!shown.isEmpty(), "no dialog was shown");
    QVERIFY2(owner == w.windowHandle(), qPrintable(shown + u" is not transient for the main window"_s));
}

void TestForm1::tabOrderRowByRow()
{
    TestFolder folder;
    Form1 w(folder.path());
    QStringList expected;
    // Expected order: each category's model list and then its price box, then the controls below.
    // The list ends back at Combo2 because the chain wraps.
    for (const ComponentCategory &row : componentCategories())
        expected << row.modelListName() << row.priceBoxName();
    expected << "Text1"
             << "Combo1"
             << "Text28"
             << "Command1"
             << "Command6"
             << "Command2"
             << "Command3"
             << "Command8"
             << "Command4"
             << "Command5"
             << "VScroll1"
             << "Combo2";
    QStringList chain;
    QWidget *current = w.findChild<QWidget *>("Combo2");
    for (int i = 0; i < expected.size(); ++i) {
        chain << current->objectName();
        // Steps along the focus chain, skipping widgets without an object name, widgets that take
        // no focus, and labels.
        do {
            current = current->nextInFocusChain();
        } while (current->objectName().isEmpty() || current->focusPolicy() == Qt::NoFocus ||
                 qobject_cast<QLabel *>(current));
    }
    QCOMPARE(chain, expected);
}

void TestForm1::typingNeverAddsAnEntry()
{
    ShownSheet sheet;
    QVERIFY(sheet.show());
    Form1 &w = sheet.window;
    auto *combo = w.findChild<QComboBox *>("Combo5");
    combo->setFocus();
    // Text that matches no entry.
    combo->setEditText(QStringLiteral("不在列表里的内存"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    // Return in an editable QComboBox inserts the typed text by default. Here the count stays 20
    // and the typed text stays shown.
    QCOMPARE(combo->count(), 20);
    QCOMPARE(combo->currentText(), QStringLiteral("不在列表里的内存"));
}

namespace {

// The files of sheet records and their locks in a folder.
QStringList recoveryFiles(const TestFolder &folder)
{
    // The names begin with a dot, so Hidden is needed to list them. System also lists FIFOs and
    // links. Names are sorted.
    return QDir(folder.path()).entryList({u".sheet-*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

// A sheet with text in each kind of field: a priced model, a model without a price, a price that
// is only a space, quantity, discount, total and class advice, with the balance advice empty.
ConfigurationSheet someSheet()
{
    ConfigurationSheet sheet;
    sheet.model(1) = u"英特尔 酷睿Ultra 9 285K"_s;
    sheet.price(1) = u"4599"_s;
    sheet.model(7) = u"a sound card with no price"_s;
    sheet.price(14) = u" "_s;
    sheet.quantity = u"2"_s;
    sheet.discount = u"9"_s;
    sheet.total = u"8278"_s;
    sheet.classAdvice = u"您的电脑是现在的主流配置！性能应该不错。"_s;
    sheet.balanceAdvice = QString();
    return sheet;
}

} // namespace

// While the program runs, the sheet is in a record beside sys.ini within a second of each change,
// the advice captions included; a normal end removes it.
void TestForm1::sheetIsKeptWhileRunning()
{
    TestFolder folder;
    folder.copyShippedIni();
    {
        MessageBoxAnswerer boxes;
        Form1 w(folder.path());
        QCOMPARE(w.Load(), Form1::StartState::Normal);
        QCOMPARE(boxes.count(), 0);
        // Load sets up the recovery; its record lies in the folder of sys.ini.
        QVERIFY(w.recovery());
        const QString record = w.recovery()->recordPath();
        QCOMPARE(QFileInfo(record).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        // The start state needs no record.
        QVERIFY(!QFile::exists(record));

        // Reads the record file and decodes it. The result is empty when the bytes do not decode.
        const auto kept = [&] { return SheetRecord::decode(folder.readBytes(QFileInfo(record).fileName())); };
        setText(w, u"Text2"_s, u"4599"_s);
        setText(w, u"Combo8"_s, u"a sound card with no price"_s);
        QElapsedTimer since;
        since.start();
        // Waits until the record matches the window's current sheet.
        QTRY_VERIFY_WITH_TIMEOUT(kept() && *kept() == w.snapshot(), 5000);
        // Logs how long the write took, next to the batching delay.
        qInfo("kept after %lld ms (the batch waits %d ms)", since.elapsed(), SheetRecovery::kDelayMs);

        w.Calculate(); // the total and both captions change
        QTRY_VERIFY_WITH_TIMEOUT(kept() && *kept() == w.snapshot(), 5000);
        // One price of 4599 with quantity 1 and discount 10 gives 4599.
        QCOMPARE(kept()->total, u"4599"_s);
        w.ClearSheet();
        // After clearing, the record stays on disk and holds an empty sheet.
        QTRY_VERIFY_WITH_TIMEOUT(kept() && *kept() == ConfigurationSheet(), 5000);
        QCOMPARE(recoveryFiles(folder).size(), 2); // the record and its lock
    }
    // Destroying the window at the end of the block removes both the record and its lock.
    QCOMPARE(recoveryFiles(folder), QStringList());
}

void TestForm1::leftoverIsOfferedOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("是 brings it back") << int(QMessageBox::Yes);
    QTest::newRow("否 drops it") << int(QMessageBox::No);
}

// A record left by a copy that did not end normally (nobody holds its lock) is offered once, in a
// message box of the program, with 是 the default; the catalogue loads either way.
void TestForm1::leftoverIsOfferedOnce()
{
    QFETCH(int, answer);
    TestFolder folder;
    folder.copyShippedIni();
    // A record under a process-number name, with no lock beside it.
    folder.writeBytes(u".sheet-999999.recovery"_s, SheetRecord::encode(someSheet()));
    {
        // The box is answered with the row's button.
        MessageBoxAnswerer boxes({QMessageBox::StandardButton(answer)});
        Form1 w(folder.path());
        QCOMPARE(w.Load(), Form1::StartState::Normal);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, SheetRecovery::kQuestion);
        QCOMPARE(boxes.last().title, u"TarnivoV2.1"_s);
        QCOMPARE(boxes.last().icon, QMessageBox::Question);
        QCOMPARE(boxes.last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(boxes.last().defaultButton, QMessageBox::Yes);
        // Yes restores someSheet; No leaves an empty sheet.
        QVERIFY(w.snapshot() == (answer == QMessageBox::Yes ? someSheet() : ConfigurationSheet()));
        QCOMPARE(entries(w, u"Combo4"_s).size(), 30);
        // The leftover is removed whichever answer is given.
        QVERIFY(!folder.exists(u".sheet-999999.recovery"_s));
        // A sheet brought back is kept at once: its leftover is gone.
        if (answer == QMessageBox::Yes)
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(w.recovery()->recordPath()), 5000);
    }
    // A second start asks nothing and begins empty, so the record was offered only once.
    MessageBoxAnswerer boxes;
    Form1 again(folder.path());
    again.Load();
    QCOMPARE(boxes.count(), 0);
    QVERIFY(again.snapshot() == ConfigurationSheet());
}

// The record of a copy that still runs (a real process holds its lock) is not offered and not
// touched; once that process is gone, it is.
void TestForm1::leftoverOfARunningCopyIsNotOffered()
{
    TestFolder folder;
    folder.copyShippedIni();
    folder.writeBytes(u".sheet-4242.recovery"_s, SheetRecord::encode(someSheet()));
    // An empty lock file beside the record.
    folder.writeBytes(u".sheet-4242.lock"_s, QByteArray());
    QProcess owner;
    // flock holds an exclusive lock on the file while sleep runs. With --no-fork, sleep replaces
    // flock and keeps the lock, so killing this process releases it.
    owner.start(u"flock"_s,
                {u"--exclusive"_s, u"--no-fork"_s, folder.filePath(u".sheet-4242.lock"_s), u"sleep"_s, u"60"_s});
    QVERIFY(owner.waitForStarted());
    const int probe = ::open(QFile::encodeName(folder.filePath(u".sheet-4242.lock"_s)).constData(), O_RDONLY);
    QVERIFY(probe >= 0);
    // A non-blocking exclusive lock from a separate descriptor fails while another holds the file.
    // A lock that succeeds is released at once.
    const auto held = [probe] {
        if (::flock(probe, LOCK_EX | LOCK_NB) != 0)
            return true;
        ::flock(probe, LOCK_UN);
        return false;
    };
    // start returns before flock has taken the lock, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(held(), 10000);
    ::close(probe);
    {
        MessageBoxAnswerer boxes;
        Form1 w(folder.path());
        w.Load();
        QCOMPARE(boxes.count(), 0);
        QVERIFY(w.snapshot() == ConfigurationSheet());
        // The record's bytes are untouched.
        QCOMPARE(folder.readBytes(u".sheet-4242.recovery"_s), SheetRecord::encode(someSheet()));
    }
    // Once the holder is gone, the lock is free and the next start offers the record. Yes restores
    // it.
    owner.kill();
    QVERIFY(owner.waitForFinished());
    MessageBoxAnswerer boxes({QMessageBox::Yes});
    Form1 w(folder.path());
    w.Load();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(w.snapshot() == someSheet());
}

void TestForm1::loneLocks_data()
{
    // Each row is a kind of lone lock and whether a start should remove it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by a kill") << u"old"_s << true;
    QTest::newRow("of a copy starting now") << u"new"_s << false;
    QTest::newRow("of a copy that runs") << u"held"_s << false;
    QTest::newRow("with something in it") << u"not empty"_s << false;
}

// A lock with no record beside it, left by a copy killed before its sheet first changed, is removed
// by a later start; one that a copy may be using, or that is none of ours, stays.
void TestForm1::loneLocks()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    TestFolder folder;
    folder.copyShippedIni();
    const QString name = u".sheet-4243.lock"_s;
    // The "not empty" row writes one byte; every other row writes an empty file.
    folder.writeBytes(name, kind == u"not empty" ? QByteArray("x") : QByteArray());
    // Every row except "new" gets a modification time 60 s in the past.
    if (kind != u"new") {
        QFile lock(folder.filePath(name));
        // Opened for writing, as setFileTime needs.
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    // flock locks belong to open file descriptions, so this process's own lock conflicts with any
    // lock Form1 tries to take on the file.
    const int held = kind == u"held" ? ::open(QFile::encodeName(folder.filePath(name)).constData(), O_RDONLY) : -1;
    if (kind == u"held")
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
    {
        MessageBoxAnswerer boxes;
        Form1 w(folder.path());
        QCOMPARE(w.Load(), Form1::StartState::Normal);
        QCOMPARE(boxes.count(), 0);
        // The file is gone exactly in the rows marked removed.
        QCOMPARE(folder.exists(name), !removed);
    }
    if (held >= 0)
        ::close(held);
}

void TestForm1::damagedLeftoversAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    // Seven kinds: truncated, arbitrary bytes, foreign text, oversized, a directory, a FIFO and a
    // symbolic link.
    for (const char *kind : {"cut short", "binary", "a text export", "100 MB", "a folder", "a FIFO", "a link"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A record that is damaged, foreign or no file at all is not offered and not removed, and the
// program starts with its catalogue as always.
void TestForm1::damagedLeftoversAreRefused()
{
    QFETCH(QString, kind);
    TestFolder folder;
    folder.copyShippedIni();
    const QString name = u".sheet-77.recovery"_s;
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    const QByteArray good = SheetRecord::encode(someSheet());
    if (kind == u"cut short") {
        // The first half of a valid encoding.
        folder.writeBytes(name, good.first(good.size() / 2));
    } else if (kind == u"binary") {
        QByteArray binary;
        // 64 KiB of bytes that form no record.
        for (int i = 0; i < 65536; ++i)
            binary.append(char((i * 7919) & 0xFF));
        folder.writeBytes(name, binary);
    } else if (kind == u"a text export") {
        folder.writeBytes(name, QByteArray("\xa3\xc3\xa3\xd0\xa3\xd5          \xa3\xa4"
                                           "1000\r\n"));
    } else if (kind == u"100 MB") {
        folder.writeBytes(name, good);
        // Extends the valid record with zero bytes to 104857600 bytes.
        QVERIFY(::truncate(path.constData(), 100 * 1024 * 1024) == 0);
    } else if (kind == u"a folder") {
        QVERIFY(QDir(folder.path()).mkdir(name));
    } else if (kind == u"a FIFO") {
        // Opening a FIFO for reading blocks until a writer appears, so a start that read it
        // plainly would hang.
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    } else if (kind == u"a link") {
        folder.writeBytes(u"elsewhere"_s, good);
        // A symbolic link to a valid record elsewhere. lstat below examines the link itself.
        QVERIFY(QFile::link(folder.filePath(u"elsewhere"_s), folder.filePath(name)));
    }
    struct stat before = {};
    // The inode and size from before, to show afterwards that the entry was neither replaced nor
    // rewritten.
    QVERIFY(::lstat(path.constData(), &before) == 0);
    MessageBoxAnswerer boxes;
    Form1 w(folder.path());
    QCOMPARE(w.Load(), Form1::StartState::Normal);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(w.snapshot() == ConfigurationSheet());
    // The catalogue loaded as usual: the first CPU entry is the shipped value.
    QCOMPARE(entries(w, u"Combo2"_s).first(), u"英特尔 酷睿Ultra 9 285K"_s);
    struct stat after = {};
    QVERIFY(::lstat(path.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
}

// Creates the QApplication, runs every slot in order and returns the result. The moc include is
// needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
