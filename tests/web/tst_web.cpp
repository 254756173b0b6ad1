#include "LoopbackHttpServer.h"
#include "appearance/Skin.h"
#include "gui/Ui.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"
#include "web/BrowserModule.h"
#include "web/WebTesting.h"
#include "web/WebWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkProxy>
#include <QOpenGLContext>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kLoadTimeout = 30000;
// A save dialog comes up as soon as the server has answered.
constexpr int kDialogTimeout = 10000;
// How long an event already under way (a request the engine has sent, a file it has begun to
// write) may take to arrive on a loaded machine: an absence is the event not coming in that time.
constexpr int kAbsenceMargin = 2000;

// True when the signal the spy waits for, the event that would have come, does not come.
bool nothingComes(QSignalSpy &spy)
{
    return spy.isEmpty() && !spy.wait(kAbsenceMargin) && spy.isEmpty();
}

// The user's download folder for this run, inside the home folder, inside a folder of the test's own
// that holds everything the browser may write to (see main()).
QString &downloadFolder()
{
    static QString folder;
    return folder;
}
QString &homeFolder()
{
    static QString folder;
    return folder;
}
QString &rootFolder()
{
    static QString folder;
    return folder;
}

// Every file and folder under a folder, hidden ones too, by their paths relative to it.
QStringList treeOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

int shownWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); }));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The files of the folder that are whole downloads: less the engine's own temporaries
// (".org.chromium.Chromium.*", which it writes a download into for a while on Qt 6.8, in the download
// folder while the user is asked where it goes and next to the file it is saved as) and the names a
// download has until it is whole ("<name>.part", and the engine's "<name>.part.download").
QStringList filesBesidesTemporaries(const QString &folder)
{
    QStringList files = filesIn(folder);
    files.removeIf([](const QString &name) {
        return name.startsWith(QLatin1String(".org.chromium.Chromium.")) || name.endsWith(QLatin1String(".part")) ||
               name.endsWith(QLatin1String(".download"));
    });
    return files;
}

// What a save dialog offered when it came up.
struct SaveDialogSeen
{
    int count = 0;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString folder;
    QString name;
};

// What answers a save dialog with Enter, keeping the name and the folder it offers.
const QString kPressEnter = QStringLiteral("<Enter>");

// Answers the save dialogs of downloads: notes what each offered, then types the path into the
// file name box and saves, as a user would, or cancels when the path is empty, or presses Enter
// on what the dialog offers for kPressEnter.
void answerSaveDialogs(MessageBoxAnswerer &answerer, SaveDialogSeen &seen, const QString &path)
{
    answerer.setOtherModalHandler([&seen, path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ++seen.count;
        seen.mode = dialog->acceptMode();
        seen.folder = dialog->directory().absolutePath();
        seen.name = name ? name->text() : QString();
        if (path.isEmpty() || !name) {
            dialog->reject();
            return;
        }
        if (path == kPressEnter) {
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Counts the key presses that reach a widget.
class KeyCounter : public QObject
{
public:
    int returns = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                ++returns;
        }
        return false;
    }
};

QWidget *findWebWindow()
{
    QWidget *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("web")) {
            if (found)
                qFatal("two web windows are open");
            found = top;
        }
    }
    return found;
}

} // namespace

class TestWeb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void chromiumFlags_data();
    void chromiumFlags();
    void preparedAtStart();
    void missingModuleStillOpens_data();
    void missingModuleStillOpens();

    void opensOnStartPage();
    void layout_data();
    void layout();
    void tabOrderAndFocus();
    void siteButtons_data();
    void siteButtons();
    void goWithEmptyBoxStopsAndWarns();
    void goWithBlankNavigates();
    void enterNavigatesWhateverTheBoxHolds_data();
    void enterNavigatesWhateverTheBoxHolds();
    void backOnFirstPage();
    void backAfterTwoPages();
    void resizeRule_data();
    void resizeRule();
    void unreachablePage();
    void showingAgainBringsItForward();
    void closeAndReopen_data();
    void closeAndReopen();

    void newWindowOpensHere_data();
    void newWindowOpensHere();
    void unaskedPopupIsBlocked();
    void hiddenOpenerIsFrozen();
    void download_data();
    void download();
    void contextMenu_data();
    void contextMenu();
    void savePage();
    void notAnAddress_data();
    void notAnAddress();
    void emptyAddressBoxShowsItsTitle();

    void hostileDownloadName_data();
    void hostileDownloadName();
    void danglingTemporaryLinkNotFollowed_data();
    void danglingTemporaryLinkNotFollowed();
    void newWindowPostsItsForm();
    void newWindowKeepsTheEnginesBlocks_data();
    void newWindowKeepsTheEnginesBlocks();
    void pageProcessEnded();
    void password_data();
    void password();
    void permissionsDeniedAtOnce();
    void filePickersRefused();
    void scriptDialogsNameTheSite();
    void savePageName();
    void browserKeys_data();
    void browserKeys();
    void accessibleNames();
    void manyDownloads_data();
    void manyDownloads();
    void lateDownloadOfAClosedWindow();
    void tabGoesRound();

private:
    // Opens the window and waits for the start page.
    QWidget *openLoaded();
    QWidget *browserOf(QWidget *window) const { return window->findChild<QWidget *>(QStringLiteral("WebBrowser")); }
    template <typename T> T *child(QWidget *window, const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no %s in the web window", name);
        return found;
    }
    QUrl pageOf(QWidget *window) const { return browserOf(window)->property("url").toUrl(); }
    void writeAppearance(const QString &colour);
    // Types the server's address of path into the box, presses 执行 and waits for the page.
    bool goTo(QWidget *window, const QString &path);
    // Waits until the page is drawn (its title is drawnTitle, by default "<path> drawn"), then clicks it
    // where its one link is.
    bool clickPage(QWidget *window, Qt::MouseButton button = Qt::LeftButton, const QString &drawnTitle = QString());
    // Right-clicks the page and returns the menu that opens.
    QMenu *openContextMenu(QWidget *window, const QString &drawnTitle = QString());
    QString titleOf(QWidget *window) const { return browserOf(window)->property("title").toString(); }
    // The names on the window's accessibility tree; false when the window has no interface or a node
    // does not know its parent.
    static bool accessibleNamesIn(QWidget *window, QStringList *names);
    int requestsFor(const QString &path) const { return int(m_server->requestedPaths().count(path)); }
    // A text of the browser's menu, in the language of Qt's translations where they are loaded.
    static QString menuText(const char *text) { return QCoreApplication::translate("RenderViewContextMenuQt", text); }
    static QAction *menuAction(QMenu *menu, const char *text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == menuText(text))
                return action;
        }
        qFatal("no \"%s\" in the menu", text);
    }
    // The download rows of the window's download shelf.
    QList<QFrame *> downloadRows(QWidget *window) const
    {
        return window->findChildren<QFrame *>(QStringLiteral("download"));
    }

    std::unique_ptr<LoopbackHttpServer> m_server;
    WebLookup::SiteAddresses m_addresses;
    TestFolder m_folder;
};

void TestWeb::initTestCase()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    for (int i = 0; i < 5; ++i)
        m_addresses.sites[size_t(i)] = m_server->url(QStringLiteral("/site%1").arg(i + 1)).toString();
    m_addresses.sites[5] = m_server->url(QStringLiteral("/a")).toString();
    m_addresses.home = m_server->url(QStringLiteral("/home")).toString();
    WebLookup::Testing::replaceAddresses(m_addresses);
    // The server is the proxy too, for any host but itself (the browser reaches loopback addresses
    // directly). The browser takes the proxy as it starts.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server->port()));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), downloadFolder());

    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("Skins")));
    QVERIFY(QFile::copy(TestFolder::sourceDir() + QStringLiteral("/data/Skins/metallic.skn"),
                        m_folder.filePath(QStringLiteral("Skins/metallic.skn"))));
    writeAppearance(QStringLiteral("0.5"));
}

void TestWeb::cleanup()
{
    QPointer<QWidget> window = findWebWindow();
    if (window) {
        window->close();
        QTRY_VERIFY(window.isNull());
    }
}

void TestWeb::writeAppearance(const QString &colour)
{
    m_folder.writeIni({QStringLiteral("[Message to Display]"), QStringLiteral("skin=Skins\\metallic.skn"),
                       QStringLiteral("color=") + colour});
}

QWidget *TestWeb::openLoaded()
{
    WebLookup::showWebWindow(m_folder.path());
    QWidget *window = findWebWindow();
    if (!window)
        return nullptr;
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    if (!finished.wait(kLoadTimeout) || !finished.first().first().toBool())
        return nullptr;
    return window;
}

void TestWeb::chromiumFlags_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("root");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("user, none") << QByteArray() << false << QByteArray();
    QTest::newRow("user, others kept") << QByteArray("--disable-gpu") << false << QByteArray("--disable-gpu");
    QTest::newRow("root, none") << QByteArray() << true << QByteArray("--no-sandbox");
    QTest::newRow("root, others kept") << QByteArray("--disable-gpu --lang=zh-CN") << true
                                       << QByteArray("--disable-gpu --lang=zh-CN --no-sandbox");
    QTest::newRow("root, already there") << QByteArray("--no-sandbox --disable-gpu") << true
                                         << QByteArray("--no-sandbox --disable-gpu");
    QTest::newRow("root, blanks only") << QByteArray("  ") << true << QByteArray("--no-sandbox");
}

void TestWeb::chromiumFlags()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, root);
    QFETCH(QByteArray, expected);
    QCOMPARE(WebLookup::chromiumFlags(existing, root), expected);
}

void TestWeb::preparedAtStart()
{
    // main() ran prepareApplication() before the application, as the program's main does.
    const QList<QByteArray> flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    QCOMPARE(flags.contains("--no-sandbox"), geteuid() == 0);
    // Nothing of the browser is set up at the start: no shared OpenGL context yet.
    QCOMPARE(QOpenGLContext::globalShareContext(), nullptr);
}

void TestWeb::missingModuleStillOpens_data()
{
    QTest::addColumn<bool>("otherModule");            // the folder holds the office module under the browser's name
    QTest::addColumn<QString>("reason");              // a part of the warning and the notice
    QTest::newRow("no module") << false << QString(); // (the loader's own words, in the user's language)
    QTest::newRow("the office module") << true << QStringLiteral("not a browser module");
}

void TestWeb::missingModuleStillOpens()
{
    QFETCH(bool, otherModule);
    QFETCH(QString, reason);
    // Runs before any window has loaded the real module, which then stays loaded.
    TestFolder folder;
    if (otherModule) {
        QVERIFY(QFile::copy(TestFolder::distDir() + QStringLiteral("/libtarnivo_office.so"),
                            folder.filePath(WebLookup::kBrowserModuleName + QStringLiteral(".so"))));
    }
    WebLookup::Testing::setModuleFolder(folder.path());
    auto restore = qScopeGuard([] { WebLookup::Testing::setModuleFolder(TestFolder::distDir()); });
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Web window: .*") + QRegularExpression::escape(reason)));

    WebLookup::showWebWindow(m_folder.path());
    QWidget *window = findWebWindow();
    QVERIFY(window);
    auto *notice = qobject_cast<QLabel *>(browserOf(window));
    QVERIFY(notice);
    QVERIFY(notice->text().startsWith(QStringLiteral("无法载入网页浏览组件")));
    QVERIFY2(notice->text().contains(reason), qPrintable(notice->text()));
    QVERIFY(notice->isVisible());

    // Every command still runs, without pages.
    MessageBoxAnswerer answerer;
    child<QPushButton>(window, "Command4")->click();
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), m_addresses.sites[3]);
    child<QPushButton>(window, "cmdBack")->click();
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), QString());
    QTest::keyClick(child<QLineEdit>(window, "txtURL"), Qt::Key_Return);
    QCOMPARE(answerer.count(), 0);
    QVERIFY(m_server->requestedPaths().isEmpty());
}

void TestWeb::opensOnStartPage()
{
    const qsizetype before = m_server->requestedPaths().size();
    QWidget *window = openLoaded();
    QVERIFY(window);
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), m_addresses.startPage());
    QCOMPARE(pageOf(window), QUrl(m_addresses.startPage()));
    QCOMPARE(m_server->requestedPaths().mid(before), QStringList{QStringLiteral("/a")});
    // The browser's OpenGL contexts are shared from its first opening on.
    QVERIFY(QOpenGLContext::globalShareContext());
    // The stored skin and hue were applied to the window's own engine.
    auto *skin = window->findChild<Skin *>(QStringLiteral("Skin1"));
    QVERIFY(skin);
    QVERIFY(skin->isLoaded());
    QCOMPARE(skin->window(), window);
    QCOMPARE(skin->hue(), 180);
}

void TestWeb::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("fontFamily");
    QTest::addColumn<qreal>("fontSize");
    const QString song = QStringLiteral("宋体");
    QTest::newRow("Command1") << "Command1"
                              << "小熊在线" << QRect(120, 120, 1935, 375) << song << 10.5;
    QTest::newRow("Command2") << "Command2"
                              << "硅谷动力" << QRect(2040, 120, 1935, 375) << song << 10.5;
    QTest::newRow("Command3") << "Command3"
                              << "IT产品比较网" << QRect(3960, 120, 1935, 375) << song << 10.5;
    QTest::newRow("Command4") << "Command4"
                              << "中关村在线" << QRect(5880, 120, 1935, 375) << song << 10.5;
    QTest::newRow("Command5") << "Command5"
                              << "联合商情" << QRect(7800, 120, 1935, 375) << song << 10.5;
    QTest::newRow("Command6") << "Command6"
                              << "硬件网址集" << QRect(9720, 120, 2055, 375) << song << 10.5;
    QTest::newRow("SkinLabel1") << "SkinLabel1"
                                << "地址" << QRect(120, 670, 615, 255) << "MS Sans Serif" << 12.0;
    QTest::newRow("txtURL") << "txtURL" << QString() << QRect(720, 630, 6615, 330) << song << 10.5;
    QTest::newRow("cmdGo") << "cmdGo"
                           << "执行" << QRect(7440, 600, 1095, 375) << song << 9.0;
    QTest::newRow("cmdBack") << "cmdBack"
                             << "返回" << QRect(8520, 600, 1095, 375) << song << 9.0;
    QTest::newRow("cmdHome") << "cmdHome"
                             << "我的主页" << QRect(9600, 600, 1095, 375) << song << 9.0;
    QTest::newRow("cmdExit") << "cmdExit"
                             << "关闭" << QRect(10680, 600, 1095, 375) << song << 9.0;
}

void TestWeb::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, fontFamily);
    QFETCH(qreal, fontSize);

    // The design's own fonts, with no skin over them.
    TestFolder plain;
    plain.writeIni({QStringLiteral("[Message to Display]"), QStringLiteral("Message=1")});
    WebLookup::showWebWindow(plain.path());
    QWidget *window = findWebWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("WEB"));
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->size(), QSize(792, 543));
    QCOMPARE(window->font().family(), Ui::installedFamily(QStringLiteral("宋体")));
    QCOMPARE(window->font().pointSizeF(), 10.5);
    // Centred on the screen, frame included.
    const QPoint offCentre = window->frameGeometry().center() - window->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

    QWidget *control = window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), Ui::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(control->font().family(), Ui::installedFamily(fontFamily));
    QCOMPARE(control->font().pointSizeF(), fontSize);
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), caption);
    else if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), caption);
    else
        QCOMPARE(qobject_cast<QLineEdit *>(control)->text(), m_addresses.startPage());
}

void TestWeb::tabOrderAndFocus()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(window, "cmdGo"));
    QWidget *browser = browserOf(window);
    QCOMPARE(browser->pos(), Ui::twipsRect(120, 1080, 0, 0).topLeft());

    // The tab stops in the order the focus chain visits them, the browser's inner widget as "WebBrowser".
    QStringList order;
    QWidget *widget = child<QWidget>(window, "cmdGo");
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isVisibleTo(window))
            order << (browser->isAncestorOf(widget) ? QStringLiteral("WebBrowser") : widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != child<QWidget>(window, "cmdGo"));
    QCOMPARE(order, (QStringList{"cmdGo", "txtURL", "cmdBack", "WebBrowser", "cmdHome", "cmdExit", "Command1",
                                 "Command2", "Command3", "Command4", "Command5", "Command6"}));
}

void TestWeb::siteButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path");
    for (int i = 1; i <= 5; ++i)
        QTest::addRow("Command%d", i) << QStringLiteral("Command%1").arg(i) << QStringLiteral("/site%1").arg(i);
    QTest::newRow("Command6") << "Command6"
                              << "/a";
    QTest::newRow("cmdHome") << "cmdHome"
                             << "/home";
}

void TestWeb::siteButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, path);
    QWidget *window = openLoaded();
    QVERIFY(window);
    child<QLineEdit>(window, "txtURL")->setText(QStringLiteral("typed"));
    const qsizetype before = m_server->requestedPaths().size();
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));

    window->findChild<QPushButton *>(button)->click();
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), m_server->url(path).toString());
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(pageOf(window), m_server->url(path));
    QCOMPARE(m_server->requestedPaths().mid(before), QStringList{path});
}

void TestWeb::goWithEmptyBoxStopsAndWarns()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QWidget *browser = browserOf(window);
    auto *txtURL = child<QLineEdit>(window, "txtURL");

    // A page that never answers is loading when go is pressed with an empty box: it is stopped.
    txtURL->setText(m_server->url(QStringLiteral("/slow")).toString());
    QSignalSpy started(browser, SIGNAL(loadStarted()));
    QSignalSpy finished(browser, SIGNAL(loadFinished(bool)));
    child<QPushButton>(window, "cmdGo")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestedPaths().contains(QStringLiteral("/slow")), kLoadTimeout);
    QCOMPARE(finished.count(), 0);

    txtURL->clear();
    child<QPushButton>(window, "cmdBack")->setFocus();
    {
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        child<QPushButton>(window, "cmdGo")->click();
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.last().text, QStringLiteral("*****请输入网址。*****"));
        QCOMPARE(answerer.last().title, QStringLiteral("Invalid URL"));
        QCOMPARE(answerer.last().icon, QMessageBox::NoIcon);
        QCOMPARE(answerer.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // Stopped, so it ended unloaded (perhaps already while the message was up) and the old page stays.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(pageOf(window), QUrl(m_addresses.startPage()));
    QCOMPARE(window->focusWidget(), txtURL);
    QCOMPARE(txtURL->text(), QString());

    // Nothing was navigated: the next navigation is the only one started since the slow page.
    const qsizetype before = m_server->requestedPaths().size();
    finished.clear();
    child<QPushButton>(window, "Command1")->click();
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(started.count(), 2);
    QCOMPARE(m_server->requestedPaths().mid(before), QStringList{QStringLiteral("/site1")});
}

void TestWeb::goWithBlankNavigates()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    MessageBoxAnswerer answerer;
    child<QLineEdit>(window, "txtURL")->setText(QStringLiteral(" "));
    child<QPushButton>(window, "cmdGo")->click();
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(answerer.count(), 0);
    // A blank is no address: the browser shows its empty page.
    QCOMPARE(pageOf(window), QUrl(QStringLiteral("about:blank")));
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), QStringLiteral(" "));
}

void TestWeb::enterNavigatesWhateverTheBoxHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("keypad");
    QTest::newRow("empty") << QString() << "about:blank" << false;
    QTest::newRow("address") << "/b"
                             << "/b" << false;
    QTest::newRow("address, keypad Enter") << "/b"
                                           << "/b" << true;
}

void TestWeb::enterNavigatesWhateverTheBoxHolds()
{
    QFETCH(QString, text);
    QFETCH(QString, page);
    QFETCH(bool, keypad);
    const bool loopback = text.startsWith(u'/');
    if (loopback) {
        text = m_server->url(text).toString();
        page = m_server->url(page).toString();
    }
    QWidget *window = openLoaded();
    QVERIFY(window);
    auto *txtURL = child<QLineEdit>(window, "txtURL");
    txtURL->setText(text);
    txtURL->setFocus();
    KeyCounter reachedWindow;
    window->installEventFilter(&reachedWindow);
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    MessageBoxAnswerer answerer;

    QTest::keyClick(txtURL, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(pageOf(window), QUrl(page));
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(txtURL->text(), text);
    // The key went on to the window after the box had it.
    QCOMPARE(reachedWindow.returns, 1);
    window->removeEventFilter(&reachedWindow);
}

void TestWeb::backOnFirstPage()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QSignalSpy started(browserOf(window), SIGNAL(loadStarted()));
    MessageBoxAnswerer answerer;
    child<QPushButton>(window, "cmdBack")->click();
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), QString());
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(pageOf(window), QUrl(m_addresses.startPage()));

    // Going back moved nowhere: the next navigation is the first one started.
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    child<QPushButton>(window, "Command2")->click();
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(started.count(), 1);
    QCOMPARE(pageOf(window), m_server->url(QStringLiteral("/site2")));
}

void TestWeb::backAfterTwoPages()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QWidget *browser = browserOf(window);
    QSignalSpy finished(browser, SIGNAL(loadFinished(bool)));

    // A real click on the link that covers the page: only a user's click leaves a history entry.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE_WITH_TIMEOUT(browser->property("title").toString(), QStringLiteral("/a drawn"), kLoadTimeout);
    QWidget *surface = browser->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, surface->rect().center());
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(pageOf(window), m_server->url(QStringLiteral("/b")));
    // Links followed in the page leave the box alone.
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), m_addresses.startPage());

    finished.clear();
    child<QPushButton>(window, "cmdBack")->click();
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), QString());
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(pageOf(window), QUrl(m_addresses.startPage()));
}

void TestWeb::resizeRule_data()
{
    QTest::addColumn<QSize>("outerTwips");
    QTest::addColumn<QSize>("browserTwips");
    QTest::newRow("2000 x 1000") << QSize(2000, 1000) << QSize(1600, 0);
    QTest::newRow("12000 x 9000") << QSize(12000, 9000) << QSize(11600, 7350);
    QTest::newRow("both below the allowance") << QSize(300, 1500) << QSize(0, 0);
    QTest::newRow("exactly the allowance") << QSize(405, 1650) << QSize(5, 0);
}

void TestWeb::resizeRule()
{
    QFETCH(QSize, outerTwips);
    QFETCH(QSize, browserTwips);
    WebLookup::showWebWindow(m_folder.path());
    QWidget *window = findWebWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWidget *browser = browserOf(window);
    const QRect exitBefore = child<QWidget>(window, "cmdExit")->geometry();

    const QSize frameExtra = window->frameGeometry().size() - window->size();
    const QSize outer(Ui::px(outerTwips.width()), Ui::px(outerTwips.height()));
    window->resize(outer - frameExtra);
    QTRY_COMPARE(window->frameGeometry().size(), outer);

    // A pixel is 15 twips, so a whole-pixel window can miss the twips by one pixel.
    const QSize expected(Ui::px(browserTwips.width()), Ui::px(browserTwips.height()));
    QTRY_VERIFY2(qAbs(browser->width() - expected.width()) <= 1 && qAbs(browser->height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(browser->width()).arg(browser->height())));
    if (browserTwips.width() == 0)
        QCOMPARE(browser->width(), 0);
    if (browserTwips.height() == 0)
        QCOMPARE(browser->height(), 0);
    QCOMPARE(browser->pos(), Ui::twipsRect(120, 1080, 0, 0).topLeft());
    QCOMPARE(child<QWidget>(window, "cmdExit")->geometry(), exitBefore);
}

void TestWeb::unreachablePage()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    MessageBoxAnswerer answerer;
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort());
    child<QLineEdit>(window, "txtURL")->setText(address);
    child<QPushButton>(window, "cmdGo")->click();
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(answerer.count(), 0);

    // The window keeps working.
    finished.clear();
    child<QPushButton>(window, "Command5")->click();
    QVERIFY(finished.wait(kLoadTimeout));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(pageOf(window), m_server->url(QStringLiteral("/site5")));
    QCOMPARE(answerer.count(), 0);
}

void TestWeb::showingAgainBringsItForward()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    child<QLineEdit>(window, "txtURL")->setText(QStringLiteral("typed"));
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    const qsizetype before = m_server->requestedPaths().size();
    QSignalSpy requested(m_server.get(), &LoopbackHttpServer::requested);

    WebLookup::showWebWindow(m_folder.path());
    QCOMPARE(findWebWindow(), window);
    QTRY_VERIFY(window->isActiveWindow());
    // Not loaded again: the box keeps what was typed and no page was asked for.
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), QStringLiteral("typed"));
    QVERIFY(nothingComes(requested));
    QCOMPARE(m_server->requestedPaths().size(), before);
}

void TestWeb::closeAndReopen_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("cmdExit") << false;
    QTest::newRow("close box") << true;
}

void TestWeb::closeAndReopen()
{
    QFETCH(bool, closeBox);
    writeAppearance(QStringLiteral("0.5"));
    QPointer<QWidget> window = openLoaded();
    QVERIFY(window);
    QCOMPARE(window->findChild<Skin *>(QStringLiteral("Skin1"))->hue(), 180);
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    child<QPushButton>(window, "Command3")->click();
    QVERIFY(finished.wait(kLoadTimeout));

    if (closeBox)
        QVERIFY(window->close());
    else
        child<QPushButton>(window, "cmdExit")->click();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(findWebWindow(), nullptr);

    // The hue changed while the window was closed: the next opening reads it again.
    writeAppearance(QStringLiteral("0.25"));
    const qsizetype before = m_server->requestedPaths().size();
    QWidget *reopened = openLoaded();
    QVERIFY(reopened);
    QCOMPARE(child<QLineEdit>(reopened, "txtURL")->text(), m_addresses.startPage());
    QCOMPARE(pageOf(reopened), QUrl(m_addresses.startPage()));
    QCOMPARE(m_server->requestedPaths().mid(before), QStringList{QStringLiteral("/a")});
    QCOMPARE(reopened->findChild<Skin *>(QStringLiteral("Skin1"))->hue(), 90);
}

bool TestWeb::goTo(QWidget *window, const QString &path)
{
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    child<QLineEdit>(window, "txtURL")->setText(m_server->url(path).toString());
    child<QPushButton>(window, "cmdGo")->click();
    return finished.wait(kLoadTimeout) && finished.first().first().toBool() && pageOf(window) == m_server->url(path);
}

bool TestWeb::clickPage(QWidget *window, Qt::MouseButton button, const QString &drawnTitle)
{
    QWidget *browser = browserOf(window);
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    const QString drawn = drawnTitle.isEmpty() ? pageOf(window).path() + QStringLiteral(" drawn") : drawnTitle;
    if (!QTest::qWaitFor([&] { return browser->property("title").toString() == drawn; }, kLoadTimeout))
        return false;
    QWidget *surface = browser->focusProxy();
    if (!surface)
        return false;
    QTest::mouseClick(surface, button, Qt::NoModifier, surface->rect().center());
    return true;
}

QMenu *TestWeb::openContextMenu(QWidget *window, const QString &drawnTitle)
{
    if (!clickPage(window, Qt::RightButton, drawnTitle))
        return nullptr;
    QMenu *menu = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }, kLoadTimeout);
    return opened ? menu : nullptr;
}

void TestWeb::newWindowOpensHere_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("link with target=_blank") << "/newwindow";
    QTest::newRow("script calling window.open") << "/popup";
}

void TestWeb::newWindowOpensHere()
{
    QFETCH(QString, page);
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, page));
    const QString typed = child<QLineEdit>(window, "txtURL")->text();
    const int windowsBefore = shownWindows();
    const qsizetype before = m_server->requestedPaths().size();

    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    QVERIFY(clickPage(window));
    // (The page opened for the new window may have loaded before the click returns.)
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kLoadTimeout);
    QCOMPARE(pageOf(window), m_server->url(QStringLiteral("/b")));
    QCOMPARE(m_server->requestedPaths().mid(before), QStringList{QStringLiteral("/b")});
    // Shown here, not in a window of its own; the box stays as it was, as for any followed link.
    QCOMPARE(shownWindows(), windowsBefore);
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), typed);

    // It is the next page of the history: back shows the page it came from again.
    child<QPushButton>(window, "cmdBack")->click();
    QTRY_COMPARE_WITH_TIMEOUT(pageOf(window), m_server->url(page), kLoadTimeout);
    QCOMPARE(titleOf(window), page + QStringLiteral(" drawn"));
}

void TestWeb::unaskedPopupIsBlocked()
{
    // A script that opens a window without the user's click does not take the window's page away.
    QWidget *window = openLoaded();
    QVERIFY(window);
    const qsizetype before = m_server->requestedPaths().size();
    QVERIFY(goTo(window, QStringLiteral("/popup-unasked")));
    // The page asked for its window while it loaded: a request for it would be on its way.
    QSignalSpy requested(m_server.get(), &LoopbackHttpServer::requested);
    QVERIFY(nothingComes(requested));
    QCOMPARE(pageOf(window), m_server->url(QStringLiteral("/popup-unasked")));
    QCOMPARE(m_server->requestedPaths().mid(before), QStringList{QStringLiteral("/popup-unasked")});
}

void TestWeb::hiddenOpenerIsFrozen()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/late-opener")));
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    QVERIFY(clickPage(window));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kLoadTimeout);
    QCOMPARE(pageOf(window), m_server->url(QStringLiteral("/b")));
    // The opener's timer would fire 1.5 s after it loaded, its box first, then its request: neither
    // comes while the page it opened is shown.
    QSignalSpy requested(m_server.get(), &LoopbackHttpServer::requested);
    QVERIFY(!requested.wait(5000));
    QCOMPARE(answerer.count(), 0);

    // Back shows it again, thawed: its box comes now, over its own page.
    child<QPushButton>(window, "cmdBack")->click();
    QTRY_COMPARE_WITH_TIMEOUT(pageOf(window), m_server->url(QStringLiteral("/late-opener")), kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 1, 10000);
    QCOMPARE(answerer.last().text, QStringLiteral("late"));
    QTRY_VERIFY_WITH_TIMEOUT(requestsFor(QStringLiteral("/late-fired")) == 1, 10000);
}

void TestWeb::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("choose");        // the save dialog is answered with a file; else cancelled
    QTest::addColumn<bool>("cancelRunning"); // the row's cancel button is pressed while it runs
    QTest::addColumn<QString>("report");     // how the row ends; empty when no row is shown
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << "/files/prices.csv" << true << false << "下载完成：<path>" << true;
    QTest::newRow("cancelled in the dialog") << "/files/prices.csv" << false << false << QString() << false;
    QTest::newRow("broken off by the server") << "/files/broken.csv" << true << false << "下载失败：<name>（" << false;
    QTest::newRow("connection dropped each time")
        << "/files/die.bin" << true << false << "下载失败：<name>（网络错误：" << false;
    QTest::newRow("cancelled while running") << "/files/stalled.csv" << true << true << "下载已取消：<name>" << false;
}

void TestWeb::download()
{
    QFETCH(QString, path);
    QFETCH(bool, choose);
    QFETCH(bool, cancelRunning);
    QFETCH(QString, report);
    QFETCH(bool, saved);
    QWidget *window = openLoaded();
    QVERIFY(window);
    TestFolder target;
    const QString name = LoopbackHttpServer::attachmentName(path);
    const QString finalPath = target.filePath(name);
    MessageBoxAnswerer answerer;
    SaveDialogSeen seen;
    answerSaveDialogs(answerer, seen, choose ? finalPath : QString());

    auto *txtURL = child<QLineEdit>(window, "txtURL");
    txtURL->setText(m_server->url(path).toString());
    child<QPushButton>(window, "cmdGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(seen.count, 1, kDialogTimeout);
    QCOMPARE(seen.mode, QFileDialog::AcceptSave);
    QCOMPARE(seen.folder, downloadFolder());
    QCOMPARE(seen.name, name);
    QCOMPARE(answerer.count(), 0);

    if (report.isEmpty()) {
        // Nothing saved anywhere, and nothing shown: no file comes in either folder. (With Qt 6.8 the
        // engine's temporary of the download, written while the dialog was up, goes once it is
        // refused; its going is no file coming.)
        QVERIFY(!QTest::qWaitFor(
            [&] {
                return !filesBesidesTemporaries(target.path()).isEmpty() ||
                       !filesBesidesTemporaries(downloadFolder()).isEmpty() || !downloadRows(window).isEmpty();
            },
            kAbsenceMargin));
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(target.path()), QStringList(), kAbsenceMargin);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(downloadFolder()), QStringList(), kAbsenceMargin);
        QVERIFY(downloadRows(window).isEmpty());
        return;
    }
    QTRY_COMPARE(downloadRows(window).size(), 1);
    QFrame *row = downloadRows(window).first();
    auto *shelf = child<QWidget>(window, "downloads");
    QVERIFY(shelf->isAncestorOf(row));
    QVERIFY(shelf->isVisible());
    // Along the bottom of the browser, over it.
    QCOMPARE(shelf->geometry().bottom(), browserOf(window)->geometry().bottom());
    QCOMPARE(shelf->geometry().left(), browserOf(window)->geometry().left());
    QCOMPARE(shelf->width(), browserOf(window)->width());
    auto *text = row->findChild<QLabel *>(QStringLiteral("downloadText"));
    auto *bar = row->findChild<QProgressBar *>(QStringLiteral("downloadProgress"));
    auto *buttons = row->findChild<QDialogButtonBox *>(QStringLiteral("downloadButtons"));
    QVERIFY(text && bar && buttons);

    if (cancelRunning) {
        // Half the file has come: the row says so, offers to cancel, and the final name is still free.
        // (A whole file over loopback may be in before the row is first looked at: the running row is
        // checked here, where the server holds the rest back.)
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0 && bar->value() >= bar->maximum() / 2, kLoadTimeout);
        QVERIFY(bar->isVisible());
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Cancel);
        QCOMPARE(text->text(), QStringLiteral("正在下载：%1").arg(name));
        // A screen reader hears the row and what its button does to which download.
        QCOMPARE(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name), text->text());
        QCOMPARE(
            QAccessible::queryAccessibleInterface(buttons->button(QDialogButtonBox::Cancel))->text(QAccessible::Name),
            QStringLiteral("取消下载：%1").arg(name));
        QVERIFY(!QFileInfo::exists(finalPath));
        QVERIFY(!filesIn(target.path()).isEmpty());
        buttons->button(QDialogButtonBox::Cancel)->click();
    }
    const QString expected = QString(report)
                                 .replace(QLatin1String("<path>"), QDir::toNativeSeparators(finalPath))
                                 .replace(QLatin1String("<name>"), name);
    QTRY_VERIFY2_WITH_TIMEOUT(text->text().startsWith(expected), qPrintable(text->text()), kLoadTimeout);
    QVERIFY(!bar->isVisible());
    if (saved) {
        QCOMPARE(text->text(), expected);
        QFile file(finalPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == LoopbackHttpServer::fileBytes());
    }
    // Only the whole file is left, under its name; nothing at all otherwise, not even a temporary file.
    QTRY_COMPARE(filesIn(target.path()), saved ? QStringList{name} : QStringList());
    QCOMPARE(filesIn(downloadFolder()), QStringList());
    // Asked once, also when the browser tried the server again.
    QCOMPARE(seen.count, 1);
    QCOMPARE(downloadRows(window).size(), 1);

    // The report stays until it is dismissed.
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Close);
    QCOMPARE(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name), text->text());
    QCOMPARE(QAccessible::queryAccessibleInterface(buttons->button(QDialogButtonBox::Close))->text(QAccessible::Name),
             QStringLiteral("关闭下载栏：%1").arg(name));
    buttons->button(QDialogButtonBox::Close)->click();
    QTRY_VERIFY(downloadRows(window).isEmpty());
    QTRY_VERIFY(!shelf->isVisible());
    QCOMPARE(answerer.count(), 0);
}

void TestWeb::contextMenu_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("items");
    // The page's own items, and a link's. Gone are those that spoke of new tabs and windows, and the
    // page source, which could only take the page's own place in the history.
    QTest::newRow("page") << "/text" << QStringList{"Back", "Forward", "Reload", "Save page"};
    QTest::newRow("link") << "/a"
                          << QStringList{"Back", "Forward", "Reload", "Save page", "Save link", "Copy link address"};
}

void TestWeb::contextMenu()
{
    QFETCH(QString, page);
    QFETCH(QStringList, items);
    for (QString &item : items)
        item = menuText(qPrintable(item));
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, page));
    QMenu *menu = openContextMenu(window);
    QVERIFY(menu);
    QStringList shown;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible())
            shown << action->text();
    }
    QCOMPARE(shown, items);
    if (!items.contains(menuText("Save link"))) {
        menu->close();
        return;
    }

    // The link's items act on it: its address is copied, and saving it asks where.
    QApplication::clipboard()->clear();
    QAction *copy = menuAction(menu, "Copy link address");
    copy->trigger();
    menu->close();
    QTRY_COMPARE(QApplication::clipboard()->text(), m_server->url(QStringLiteral("/b")).toString());

    MessageBoxAnswerer answerer;
    SaveDialogSeen seen;
    answerSaveDialogs(answerer, seen, QString());
    menu = openContextMenu(window);
    QVERIFY(menu);
    menuAction(menu, "Save link")->trigger();
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(seen.count, 1, kLoadTimeout);
    QCOMPARE(seen.name, QStringLiteral("b"));
}

void TestWeb::savePage()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    TestFolder target;
    const QString finalPath = target.filePath(QStringLiteral("page.mhtml"));
    MessageBoxAnswerer answerer;
    SaveDialogSeen seen;
    answerSaveDialogs(answerer, seen, finalPath);

    QMenu *menu = openContextMenu(window);
    QVERIFY(menu);
    QAction *save = menuAction(menu, "Save page");
    QVERIFY(save);
    save->trigger();
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(seen.count, 1, kDialogTimeout);
    QCOMPARE(seen.folder, downloadFolder());
    QVERIFY2(seen.name.endsWith(QLatin1String(".mhtml")), qPrintable(seen.name));

    QTRY_COMPARE_WITH_TIMEOUT(downloadRows(window).size(), 1, kLoadTimeout);
    auto *text = downloadRows(window).first()->findChild<QLabel *>(QStringLiteral("downloadText"));
    QTRY_COMPARE_WITH_TIMEOUT(text->text(), QStringLiteral("下载完成：%1").arg(QDir::toNativeSeparators(finalPath)),
                              kLoadTimeout);
    QCOMPARE(filesIn(target.path()), QStringList{QStringLiteral("page.mhtml")});
    // The page as it was shown, in one file.
    const QByteArray saved = target.readBytes(QStringLiteral("page.mhtml"));
    QVERIFY(saved.contains("Snapshot-Content-Location: " + m_addresses.startPage().toUtf8() + "\r\n"));
    QVERIFY(saved.contains("Subject: /a drawn\r\n"));
}

void TestWeb::notAnAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enter");
    QTest::newRow("foo bar, 执行") << "foo bar" << false;
    QTest::newRow("foo bar, Enter") << "foo bar" << true;
    QTest::newRow("Chinese words, 执行") << "中关村 报价" << false;
    // The engine's own pages (some end the whole process) and addresses that run or carry a page.
    QTest::newRow("chrome://gpucrash") << "chrome://gpucrash" << true;
    QTest::newRow("chrome://inducebrowsercrashforrealz") << "chrome://inducebrowsercrashforrealz" << true;
    QTest::newRow("about:version") << "about:version" << false;
    QTest::newRow("view-source:") << "view-source:http://127.0.0.1/" << true;
    QTest::newRow("javascript:") << "javascript:document.title='ran'" << true;
    QTest::newRow("data:") << "data:text/html,<title>data page</title>" << false;
}

void TestWeb::notAnAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, enter);
    QWidget *window = openLoaded();
    QVERIFY(window);
    auto *txtURL = child<QLineEdit>(window, "txtURL");
    txtURL->setText(text);
    QSignalSpy finished(browserOf(window), SIGNAL(loadFinished(bool)));
    MessageBoxAnswerer answerer;
    if (enter)
        QTest::keyClick(txtURL, Qt::Key_Return);
    else
        child<QPushButton>(window, "cmdGo")->click();
    QVERIFY(finished.wait(kLoadTimeout));
    // A page that says what went wrong, in place of an empty one.
    QVERIFY(pageOf(window) != QUrl(QStringLiteral("about:blank")));
    QTRY_COMPARE(browserOf(window)->property("title").toString(), QStringLiteral("无法打开网址"));
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(txtURL->text(), text);
}

void TestWeb::emptyAddressBoxShowsItsTitle()
{
    // The sizes message boxes are given as they come up.
    class BoxSizes : public QObject
    {
    public:
        QList<QSize> sizes;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *box = qobject_cast<QMessageBox *>(watched);
            // Its size as it goes, which is the one it was shown with.
            if (box && event->type() == QEvent::Hide)
                sizes << box->size();
            return false;
        }
    } boxSizes;

    QWidget *window = openLoaded();
    QVERIFY(window);
    child<QLineEdit>(window, "txtURL")->clear();
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    qApp->installEventFilter(&boxSizes);
    child<QPushButton>(window, "cmdGo")->click();
    qApp->removeEventFilter(&boxSizes);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Invalid URL"));
    QVERIFY(!boxSizes.sizes.isEmpty());

    // A window manager's title bar: the title, here in the window's own font made bold, between the
    // window's icon and three buttons, each square as high as the bar (the text's height with 4
    // pixels above and below), 3 pixels apart, within a 1 pixel border. Under openbox, a box 175
    // pixels wide showed "Inva… URL" and one 210 pixels wide the whole title.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int bar = metrics.height() + 2 * 4;
    const int needed = metrics.horizontalAdvance(QStringLiteral("Invalid URL")) + 4 * bar + 6 * 3 + 2 * 1;
    QVERIFY2(boxSizes.sizes.last().width() >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(boxSizes.sizes.last().width()).arg(needed)));
}

void TestWeb::hostileDownloadName_data()
{
    QTest::addColumn<QString>("path");    // on the server; "<root>" is the folder that holds the home folder
    QTest::addColumn<QString>("offered"); // the name the save dialog offers
    const auto named = [](const QString &name) {
        return QStringLiteral("/named?") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    };
    QTest::newRow("parent, dot file") << named(QStringLiteral("../.bash_aliases")) << "bash_aliases";
    QTest::newRow("two parents") << named(QStringLiteral("../../.bashrc")) << "bashrc";
    QTest::newRow("absolute") << named(QStringLiteral("<root>/elsewhere/evil.sh")) << "evil.sh";
    QTest::newRow("backslashes") << named(QStringLiteral("..\\..\\evil.bat")) << "evil.bat";
    QTest::newRow("control characters") << named(QStringLiteral("a\x01"
                                                                "b\x1f.txt"))
                                        << "ab.txt";
    QTest::newRow("dots and blanks around") << named(QStringLiteral(" . .hidden. ")) << "hidden";
    QTest::newRow("nothing but dots") << named(QStringLiteral("..")) << "下载文件";
    QTest::newRow("suggested by the address") << "/dl/..%2F..%2F.profile"
                                              << "profile";
    // A file dialog would read these as home folders and go there.
    QTest::newRow("home folder") << named(QStringLiteral("~")) << "_";
    QTest::newRow("a user's home folder") << named(QStringLiteral("~root")) << "_root";
    QTest::newRow("no name anywhere") << "/dl/"
                                      << "下载文件";
}

void TestWeb::hostileDownloadName()
{
    QFETCH(QString, path);
    QFETCH(QString, offered);
    // Run by the ctest entry that runs this as an ordinary user, where nothing protects the files.
    if (qEnvironmentVariableIsSet("TARNIVO_AS_ORDINARY_USER"))
        QVERIFY2(geteuid() != 0, "meant to run as an ordinary user");
    path.replace(QLatin1String("%3Croot%3E"), QString::fromLatin1(QUrl::toPercentEncoding(rootFolder())));
    QWidget *window = openLoaded();
    QVERIFY(window);
    const QStringList before = treeOf(rootFolder());
    MessageBoxAnswerer answerer;
    SaveDialogSeen seen;
    answerSaveDialogs(answerer, seen, kPressEnter);

    child<QLineEdit>(window, "txtURL")->setText(m_server->url(path).toString(QUrl::FullyEncoded));
    child<QPushButton>(window, "cmdGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(seen.count, 1, kDialogTimeout);
    // A plain name, in the download folder.
    QCOMPARE(seen.folder, downloadFolder());
    QCOMPARE(seen.name, offered);

    // Enter saved it there, under that name, and nothing was written anywhere else.
    QTRY_COMPARE_WITH_TIMEOUT(downloadRows(window).size(), 1, kLoadTimeout);
    auto *text = downloadRows(window).first()->findChild<QLabel *>(QStringLiteral("downloadText"));
    const QString saved = downloadFolder() + u'/' + offered;
    QTRY_COMPARE_WITH_TIMEOUT(text->text(), QStringLiteral("下载完成：%1").arg(saved), kLoadTimeout);
    QCOMPARE(filesIn(downloadFolder()), QStringList{offered});
    QStringList expected = before;
    expected << QDir(rootFolder()).relativeFilePath(saved);
    expected.sort();
    QCOMPARE(treeOf(rootFolder()), expected);
    QVERIFY(QFile::remove(saved));
}

void TestWeb::danglingTemporaryLinkNotFollowed_data()
{
    QTest::addColumn<QString>("linkName"); // beside the saved file, named like a temporary of it
    QTest::newRow(".part") << QStringLiteral("prices.csv.part");
    QTest::newRow(".part.download") << QStringLiteral("prices.csv.part.download");
}

void TestWeb::danglingTemporaryLinkNotFollowed()
{
    QFETCH(QString, linkName);
    // A link in the download folder that points outside it, at nothing yet.
    const QString target = rootFolder() + QStringLiteral("/elsewhere/planted");
    const QString link = downloadFolder() + u'/' + linkName;
    QVERIFY(QFile::link(target, link));
    auto removeLink = qScopeGuard([&link] { QFile::remove(link); });
    QWidget *window = openLoaded();
    QVERIFY(window);
    MessageBoxAnswerer answerer;
    SaveDialogSeen seen;
    answerSaveDialogs(answerer, seen, kPressEnter);
    child<QLineEdit>(window, "txtURL")->setText(m_server->url(QStringLiteral("/files/prices.csv")).toString());
    child<QPushButton>(window, "cmdGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(seen.count, 1, kDialogTimeout);
    QCOMPARE(seen.name, QStringLiteral("prices.csv"));
    QTRY_COMPARE_WITH_TIMEOUT(downloadRows(window).size(), 1, kLoadTimeout);
    auto *text = downloadRows(window).first()->findChild<QLabel *>(QStringLiteral("downloadText"));
    const QString saved = downloadFolder() + QStringLiteral("/prices.csv");
    QTRY_COMPARE_WITH_TIMEOUT(text->text(), QStringLiteral("下载完成：%1").arg(saved), kLoadTimeout);
    auto removeSaved = qScopeGuard([&saved] { QFile::remove(saved); });
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), LoopbackHttpServer::fileBytes());
    // Nothing was made where the link points, and the link is as it was.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
}

void TestWeb::newWindowPostsItsForm()
{
    // A form sent to a new window reaches the server as it was sent: a POST with its body.
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/postform")));
    const QString typed = child<QLineEdit>(window, "txtURL")->text();
    const int windowsBefore = shownWindows();
    const qsizetype before = m_server->requests().size();
    QVERIFY(clickPage(window));
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(window), QStringLiteral("posted"), kLoadTimeout);
    const QList<LoopbackHttpServer::Request> sent = m_server->requests().mid(before);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QCOMPARE(sent.first().target, QStringLiteral("/posted"));
    QCOMPARE(sent.first().body, "q=" + QUrl::toPercentEncoding(QStringLiteral("显卡")));
    QVERIFY(sent.first().headers.contains("Referer: " + m_server->url(QStringLiteral("/postform")).toEncoded()));
    QCOMPARE(shownWindows(), windowsBefore);
    QCOMPARE(child<QLineEdit>(window, "txtURL")->text(), typed);
}

void TestWeb::newWindowKeepsTheEnginesBlocks_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("data: link with target=_blank") << "/datablank";
    QTest::newRow("data: opened by a clicked window.open") << "/datapopup";
}

void TestWeb::newWindowKeepsTheEnginesBlocks()
{
    // A site may not show a page of its making (data:) as a whole page: the engine blocks it as a
    // plain link, and through a new window too.
    QFETCH(QString, page);
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, page));
    QVERIFY(clickPage(window));
    // The page, shown here or from a new window, would take the title and the address.
    const auto shown = [&] {
        return titleOf(window) == QLatin1String("data page") || pageOf(window).scheme() == QLatin1String("data");
    };
    QVERIFY(!QTest::qWaitFor(shown, kAbsenceMargin));
    QVERIFY2(titleOf(window) != QLatin1String("data page"), qPrintable(titleOf(window)));
    QVERIFY2(pageOf(window).scheme() != QLatin1String("data"), qPrintable(pageOf(window).toString()));
}

void TestWeb::pageProcessEnded()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/b")));
    // Another window of the program, which must go on as if nothing happened.
    QLineEdit other;
    other.setObjectName(QStringLiteral("other"));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    // The process of the page shown, as the browser knows it.
    qint64 renderer = 0;
    for (const QObject *page : browserOf(window)->findChildren<QObject *>()) {
        if (page->inherits("QWebEnginePage") && page->property("visible").toBool())
            renderer = page->property("renderProcessPid").toLongLong();
    }
    QVERIFY(renderer > 0);
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);

    // A page of ours says so, in place of a grey area.
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(window), QStringLiteral("网页已停止运行"), kLoadTimeout);
    QVERIFY(window->isVisible());
    other.activateWindow();
    other.setFocus();
    QTest::keyClicks(&other, QStringLiteral("abc"));
    QCOMPARE(other.text(), QStringLiteral("abc"));

    // Loading it again brings the page back.
    const int before = requestsFor(QStringLiteral("/b"));
    window->activateWindow();
    child<QLineEdit>(window, "txtURL")->setFocus();
    QTest::keyClick(child<QLineEdit>(window, "txtURL"), Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(pageOf(window), m_server->url(QStringLiteral("/b")), kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(window), QStringLiteral("/b drawn"), kLoadTimeout);
    QCOMPARE(requestsFor(QStringLiteral("/b")), before + 1);
}

void TestWeb::password_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("title"); // of the page that ends up shown
    // Cancelled first: a password given is kept, in memory, for the rest of the session.
    QTest::newRow("site, 取消") << false << false << "401 denied";
    QTest::newRow("site, 确定") << false << true << "/auth ok";
    QTest::newRow("proxy, 确定") << true << true << "proxied";
}

void TestWeb::password()
{
    QFETCH(bool, proxy);
    QFETCH(bool, confirm);
    QFETCH(QString, title);
    QWidget *window = openLoaded();
    QVERIFY(window);

    struct
    {
        int count = 0;
        QString request;
        QStringList buttons;
    } seen;
    MessageBoxAnswerer answerer;
    answerer.setOtherModalHandler([&seen, confirm](QWidget *modal) {
        if (modal->objectName() != QLatin1String("PasswordDialog"))
            return;
        auto *dialog = static_cast<QDialog *>(modal);
        ++seen.count;
        seen.request = dialog->findChild<QLabel *>(QStringLiteral("passwordRequest"))->text();
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            seen.buttons << button->text();
        dialog->findChild<QLineEdit *>(QStringLiteral("userName"))
            ->setText(QString::fromLatin1(LoopbackHttpServer::kUser));
        dialog->findChild<QLineEdit *>(QStringLiteral("password"))
            ->setText(QString::fromLatin1(LoopbackHttpServer::kPassword));
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons()) {
            if (button->text() == (confirm ? QStringLiteral("确定") : QStringLiteral("取消")))
                button->click();
        }
    });
    const qsizetype before = m_server->requests().size();
    const QString address =
        proxy ? QStringLiteral("http://price.test/list") : m_server->url(QStringLiteral("/auth")).toString();
    child<QLineEdit>(window, "txtURL")->setText(address);
    child<QPushButton>(window, "cmdGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(window), title, kLoadTimeout);

    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    if (proxy) {
        // The proxy named with its port: the user may know several on one host.
        const QString named = QStringLiteral("代理服务器 127.0.0.1:%1 ").arg(m_server->port());
        QVERIFY2(seen.request.contains(named), qPrintable(seen.request));
        QVERIFY2(seen.request.contains(QStringLiteral("office-proxy")), qPrintable(seen.request));
    } else {
        const QString site = QStringLiteral("网站 127.0.0.1:%1 ").arg(m_server->port());
        QVERIFY2(seen.request.contains(site), qPrintable(seen.request));
        QVERIFY2(seen.request.contains(QStringLiteral("price-list")), qPrintable(seen.request));
    }
    // Asked once and answered once: no round of requests with empty names.
    QCOMPARE(m_server->requests().size() - before, confirm ? 2 : 1);
    QCOMPARE(answerer.count(), 0);
    // Nothing of it was stored on disk, in the home folder or anywhere near it.
    for (const QString &entry : treeOf(rootFolder())) {
        QFile file(rootFolder() + u'/' + entry);
        if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly))
            QVERIFY2(!file.readAll().contains(LoopbackHttpServer::kPassword), qPrintable(entry));
    }
}

void TestWeb::permissionsDeniedAtOnce()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/permissions")));
    MessageBoxAnswerer answerer;
    int otherDialogs = 0;
    answerer.setOtherModalHandler([&otherDialogs](QWidget *modal) {
        ++otherDialogs;
        modal->close();
    });
    const int windowsBefore = shownWindows();
    QVERIFY(clickPage(window));
    // Each promise settles at once (within a few seconds here), none granted.
    QTRY_VERIFY_WITH_TIMEOUT(titleOf(window).startsWith(QLatin1String("answered ")), 5000);
    const QStringList answers = titleOf(window).mid(9).split(u' ');
    QCOMPARE(answers.size(), 6);
    QVERIFY2(answers.contains(QStringLiteral("geolocation:code1")), qPrintable(titleOf(window)));
    QVERIFY2(answers.contains(QStringLiteral("notifications:denied")), qPrintable(titleOf(window)));
    QVERIFY2(answers.contains(QStringLiteral("screen:NotAllowedError")), qPrintable(titleOf(window)));
    QVERIFY2(answers.contains(QStringLiteral("clipboard:NotAllowedError")), qPrintable(titleOf(window)));
    for (const QString &answer : answers)
        QVERIFY2(!answer.endsWith(QLatin1String(":granted")), qPrintable(answer));
    // Without a prompt.
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(otherDialogs, 0);
    QCOMPARE(shownWindows(), windowsBefore);
}

void TestWeb::filePickersRefused()
{
    // A file the user has, where a save picker would have put the page's file.
    const QString kept = downloadFolder() + QStringLiteral("/x");
    QFile file(kept);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("the user's bytes") == 16);
    file.close();
    auto removeKept = qScopeGuard([&kept] { QFile::remove(kept); });
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/pickers")));
    // Where a picker's file could go: the download folder, the home folder (where the dialogs opened)
    // and above it (a suggested name of "../../x"). The browser's own folders in HOME are no files there.
    const QStringList places{downloadFolder(), homeFolder(), rootFolder()};
    QList<QStringList> filesBefore;
    for (const QString &place : places)
        filesBefore.append(filesIn(place));
    MessageBoxAnswerer answerer;
    int otherDialogs = 0;
    answerer.setOtherModalHandler([&otherDialogs](QWidget *modal) {
        ++otherDialogs;
        // Had a dialog come, the user would have chosen the file that is there.
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(downloadFolder() + QStringLiteral("/x"));
            static_cast<QDialog *>(dialog)->accept();
        } else {
            modal->close();
        }
    });
    const int windowsBefore = shownWindows();
    QVERIFY(clickPage(window));
    QTRY_VERIFY_WITH_TIMEOUT(titleOf(window).startsWith(QLatin1String("answered ")), 10000);
    // Each picker is refused at once, as a denied permission is, and no dialog shows.
    QCOMPARE(titleOf(window).mid(9).split(u' '),
             (QStringList{QStringLiteral("open:NotAllowedError"), QStringLiteral("save:NotAllowedError"),
                          QStringLiteral("directory:NotAllowedError")}));
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(otherDialogs, 0);
    QCOMPARE(shownWindows(), windowsBefore);
    // The file keeps its bytes, and nothing was made anywhere.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's bytes"));
    for (qsizetype i = 0; i < places.size(); ++i)
        QCOMPARE(filesIn(places.at(i)), filesBefore.at(i));
}

void TestWeb::scriptDialogsNameTheSite()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/dialogs")));
    struct
    {
        QString title;
        QString label;
    } prompt;
    MessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    answerer.setOtherModalHandler([&prompt](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        if (!input)
            return;
        prompt.title = input->windowTitle();
        prompt.label = input->labelText();
        input->setTextValue(QStringLiteral("3"));
        input->accept();
    });
    QVERIFY(clickPage(window));
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(window), QStringLiteral("answered true 3"), kLoadTimeout);

    const QString title = QStringLiteral("来自 127.0.0.1:%1 的网页消息").arg(m_server->port());
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(answerer.seen().at(0).title, title);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("价格已更新\n<b>不是粗体</b>"));
    QCOMPARE(answerer.seen().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answerer.seen().at(1).title, title);
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("确认吗？"));
    QCOMPARE(answerer.seen().at(1).buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(prompt.title, title);
    QCOMPARE(prompt.label, QStringLiteral("数量"));
}

void TestWeb::savePageName()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/titled")));
    // With no download folder at all: the dialog opens in the home folder, and no folder is made.
    QVERIFY(QDir(downloadFolder()).removeRecursively());
    auto restore = qScopeGuard([] { QDir().mkpath(downloadFolder()); });
    const QStringList before = treeOf(rootFolder());
    MessageBoxAnswerer answerer;
    SaveDialogSeen seen;
    answerSaveDialogs(answerer, seen, QString());

    QMenu *menu = openContextMenu(window, QStringLiteral("首页 index/报价 drawn"));
    QVERIFY(menu);
    menuAction(menu, "Save page")->trigger();
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(seen.count, 1, kDialogTimeout);
    // The title's own characters; only the slash, which no file name holds, is replaced.
    QCOMPARE(seen.name, QStringLiteral("首页 index_报价 drawn.mhtml"));
    QCOMPARE(seen.folder, homeFolder());
    // Cancelled: nothing is written, and no folder made, where the page would have gone.
    QFileSystemWatcher folders({rootFolder(), homeFolder()});
    QSignalSpy written(&folders, &QFileSystemWatcher::directoryChanged);
    QVERIFY(nothingComes(written));
    QCOMPARE(treeOf(rootFolder()), before);
    QVERIFY(!QFileInfo::exists(downloadFolder()));
}

void TestWeb::browserKeys_data()
{
    QTest::addColumn<bool>("inPage"); // the focus is in the page; else in the address box
    QTest::newRow("focus in the page") << true;
    QTest::newRow("focus in the address box") << false;
}

void TestWeb::browserKeys()
{
    QFETCH(bool, inPage);
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *browser = browserOf(window);
    auto *txtURL = child<QLineEdit>(window, "txtURL");
    QVERIFY(goTo(window, QStringLiteral("/b")));
    // Puts the focus where this row wants it, and returns the widget that has it.
    const auto focus = [&]() -> QWidget * {
        QWidget *target = inPage ? browser->focusProxy() : txtURL;
        target->setFocus(Qt::MouseFocusReason);
        return QApplication::focusWidget() == target ? target : nullptr;
    };
    const auto press = [&](QKeyCombination key) {
        QWidget *target = focus();
        if (!target)
            return false;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        return true;
    };

    // Alt+Left does what 返回 does; Alt+Right goes forward again.
    txtURL->setText(QStringLiteral("typed"));
    QVERIFY(press(Qt::ALT | Qt::Key_Left));
    QTRY_COMPARE_WITH_TIMEOUT(pageOf(window), m_server->url(QStringLiteral("/a")), kLoadTimeout);
    QCOMPARE(txtURL->text(), QString());
    QVERIFY(press(Qt::ALT | Qt::Key_Right));
    QTRY_COMPARE_WITH_TIMEOUT(pageOf(window), m_server->url(QStringLiteral("/b")), kLoadTimeout);

    // F5 and Ctrl+R load the page again.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_F5), Qt::CTRL | Qt::Key_R}) {
        const int before = requestsFor(QStringLiteral("/b"));
        QVERIFY(press(key));
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(QStringLiteral("/b")), before + 1, kLoadTimeout);
    }

    // Ctrl+L and F6 put the focus in the address box, its text selected.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_L, QKeyCombination(Qt::Key_F6)}) {
        txtURL->setText(QStringLiteral("http://www.zol.com.cn/"));
        txtURL->deselect();
        QVERIFY(press(key));
        QCOMPARE(QApplication::focusWidget(), txtURL);
        QCOMPARE(txtURL->selectedText(), QStringLiteral("http://www.zol.com.cn/"));
    }

    // While a page loads a thin line under the address row shows it; Esc stops the page.
    auto *progress = browser->findChild<QWidget *>(QStringLiteral("loadProgress"));
    QVERIFY(progress);
    // (The page loaded again by Ctrl+R may still be coming in.)
    QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), kLoadTimeout);
    QSignalSpy finished(browser, SIGNAL(loadFinished(bool)));
    txtURL->setText(m_server->url(QStringLiteral("/slow")).toString());
    child<QPushButton>(window, "cmdGo")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestedPaths().contains(QStringLiteral("/slow")), kLoadTimeout);
    QTRY_VERIFY(progress->isVisible());
    QCOMPARE(progress->geometry(), QRect(0, 0, browser->width(), 3));
    finished.clear();
    QVERIFY(press(QKeyCombination(Qt::Key_Escape)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!progress->isVisible());

    // Ctrl+F opens the find bar: it finds as the text is typed, next and previous move, Esc closes it.
    QVERIFY(goTo(window, QStringLiteral("/find")));
    QVERIFY(press(Qt::CTRL | Qt::Key_F));
    auto *bar = window->findChild<QWidget *>(QStringLiteral("findBar"));
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    // Over the top right of the page, and on the window's accessibility tree, where a reader finds it.
    QCOMPARE(bar->mapTo(window, bar->rect().topRight()), browser->mapTo(window, browser->rect().topRight()));
    QStringList names;
    QVERIFY2(accessibleNamesIn(window, &names), qPrintable(names.join(u'|')));
    QVERIFY2(names.contains(QStringLiteral("查找")), qPrintable(names.join(u'|')));
    auto *findText = bar->findChild<QLineEdit *>(QStringLiteral("findText"));
    auto *result = bar->findChild<QLabel *>(QStringLiteral("findResult"));
    QCOMPARE(QApplication::focusWidget(), findText);
    // Typed as a Chinese input method types it: the words come committed, whole.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("内存"));
    QApplication::sendEvent(findText, &typed);
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("第 1 个，共 3 个"), 5000);
    bar->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("第 2 个，共 3 个"), 5000);
    QTest::keyClick(findText, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("第 3 个，共 3 个"), 5000);
    bar->findChild<QPushButton *>(QStringLiteral("findPrevious"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("第 2 个，共 3 个"), 5000);
    QCOMPARE(bar->findChild<QPushButton *>(QStringLiteral("findNext"))->text(), QStringLiteral("下一个"));
    QCOMPARE(bar->findChild<QPushButton *>(QStringLiteral("findPrevious"))->text(), QStringLiteral("上一个"));
    QTest::keyClick(findText, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
}

void TestWeb::accessibleNames()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    const QList<std::pair<const char *, QString>> names = {
        {"txtURL", QStringLiteral("地址")},         {"cmdGo", QStringLiteral("执行")},
        {"cmdBack", QStringLiteral("返回")},        {"cmdHome", QStringLiteral("我的主页")},
        {"cmdExit", QStringLiteral("关闭")},        {"Command1", QStringLiteral("小熊在线")},
        {"Command6", QStringLiteral("硬件网址集")},
    };
    for (const auto &[name, expected] : names) {
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(child<QWidget>(window, name));
        QVERIFY(control);
        QCOMPARE(control->text(QAccessible::Name), expected);
    }
    // The program's top-level windows are its own; none is the browser's hidden drawing surface.
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    QStringList topLevel;
    for (int i = 0; i < application->childCount(); ++i)
        topLevel << application->child(i)->text(QAccessible::Name);
    QVERIFY2(!topLevel.contains(QStringLiteral("Offscreen")), qPrintable(topLevel.join(u',')));
    QVERIFY2(topLevel.contains(QStringLiteral("WEB")), qPrintable(topLevel.join(u',')));
}

void TestWeb::manyDownloads_data()
{
    QTest::addColumn<bool>("allow"); // the answer to the page's wish to download several files
    QTest::newRow("allowed") << true;
    QTest::newRow("refused") << false;
}

void TestWeb::manyDownloads()
{
    QFETCH(bool, allow);
    constexpr int kFiles = 30;
    QWidget *window = openLoaded();
    QVERIFY(window);
    TestFolder target;
    // The box is answered as the row says; each Save dialog, a while after it shows (the page's later
    // downloads come meanwhile), with a file of the target folder under the name it offers. How many
    // dialogs were up at once is noted.
    MessageBoxAnswerer answerer({allow ? QMessageBox::Yes : QMessageBox::No});
    int dialogs = 0;
    int mostAtOnce = 0;
    QStringList offered;
    answerer.setOtherModalHandler([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, modal->metaObject()->className());
        const QWidgetList tops = QApplication::topLevelWidgets();
        mostAtOnce = std::max(mostAtOnce, int(std::count_if(tops.begin(), tops.end(), [](QWidget *top) {
                                  return top->isVisible() && qobject_cast<QFileDialog *>(top);
                              })));
        ++dialogs;
        QTimer::singleShot(250, dialog, [&, dialog] {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            offered << name->text();
            name->setText(target.filePath(name->text()));
            static_cast<QDialog *>(dialog)->accept();
        });
    });

    child<QLineEdit>(window, "txtURL")->setText(m_server->url(QStringLiteral("/many?n=%1").arg(kFiles)).toString());
    child<QPushButton>(window, "cmdGo")->click();
    // The page's downloads all reach the server.
    QTRY_VERIFY_WITH_TIMEOUT(requestsFor(QStringLiteral("/many-file/%1").arg(kFiles)) == 1, kLoadTimeout);
    const int expected = allow ? kFiles : 1;
    QTRY_COMPARE_WITH_TIMEOUT(filesBesidesTemporaries(target.path()).size(), expected, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(downloadRows(window).size(), expected, kLoadTimeout);
    // Nothing more comes within the margin: no box, no dialog, no file (what came, if anything, is
    // named by the comparisons below). The engine's temporaries of refused downloads go.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            return dialogs > expected || answerer.count() > 1 ||
                   filesBesidesTemporaries(target.path()).size() > expected ||
                   !filesBesidesTemporaries(downloadFolder()).isEmpty();
        },
        kAbsenceMargin));
    QCOMPARE(dialogs, expected);
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(filesBesidesTemporaries(target.path()).size(), expected);
    // No temporary stays, here or in the download folder.
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(target.path()).size(), expected, kAbsenceMargin);
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(downloadFolder()), QStringList(), kAbsenceMargin);

    // Asked once, after the first file, in the program's words.
    QCOMPARE(answerer.count(), 1);
    const MessageBoxAnswerer::Seen &box = answerer.last();
    QCOMPARE(box.title, QStringLiteral("下载多个文件"));
    QVERIFY2(box.text.startsWith(QStringLiteral("此网页想要下载多个文件。")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("127.0.0.1:%1").arg(m_server->port())), qPrintable(box.text));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::No);
    // One Save dialog after another, one for each file (in the order the engine hands them over, which
    // need not be the page's), each file whole.
    QStringList names;
    for (int i = 1; i <= (allow ? kFiles : 1); ++i) {
        const QString name = QStringLiteral("many-%1.txt").arg(i);
        names << name;
        QFile file(target.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(file.readAll(), LoopbackHttpServer::manyFileBytes(QByteArray::number(i)));
    }
    if (allow) {
        offered.sort();
        names.sort();
        QCOMPARE(offered, names);
    } else {
        // The first came alone, before the page had asked for more.
        QCOMPARE(offered, names);
    }

    // The shelf covers no more than a strip of the page, however many rows it holds.
    auto *shelf = child<QWidget>(window, "downloads");
    QWidget *browser = browserOf(window);
    QVERIFY(shelf->isVisible());
    QVERIFY2(shelf->height() <= browser->height() / 4, qPrintable(QString::number(shelf->height())));
    // One button dismisses every finished row.
    auto *clear = child<QPushButton>(window, "clearDownloads");
    QTRY_VERIFY(clear->isVisible());
    QCOMPARE(clear->text(), QStringLiteral("清除已完成"));
    QCOMPARE(QAccessible::queryAccessibleInterface(clear)->text(QAccessible::Name), QStringLiteral("清除已完成的下载"));
    clear->click();
    QTRY_VERIFY(downloadRows(window).isEmpty());
    QTRY_VERIFY(!shelf->isVisible());
    // The files stay.
    QCOMPARE(filesIn(target.path()).size(), expected);
}

void TestWeb::lateDownloadOfAClosedWindow()
{
    // A page starts a download and its window closes before the server answers; the answer reaches the
    // engine while a new window is open. It belongs to no page any more: it is dropped, with no dialog
    // in the new window, and the program carries on.
    QPointer<QWidget> window = openLoaded();
    QVERIFY(window);
    QVERIFY(goTo(window, QStringLiteral("/held")));
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(QStringLiteral("/held-file")), 1, kLoadTimeout);
    child<QPushButton>(window, "cmdExit")->click();
    QTRY_VERIFY(window.isNull());

    QPointer<QWidget> again = openLoaded();
    QVERIFY(again);
    MessageBoxAnswerer answerer;
    int dialogs = 0;
    answerer.setOtherModalHandler([&](QWidget *modal) {
        ++dialogs;
        modal->close();
    });
    // (Unless the engine gave the request up with its window.)
    m_server->answerHeld();
    QVERIFY(!QTest::qWaitFor([&] { return dialogs > 0 || !downloadRows(again).isEmpty(); }, kAbsenceMargin));
    QCOMPARE(dialogs, 0);
    QCOMPARE(filesIn(downloadFolder()), QStringList());
    // The new window still works.
    QVERIFY(goTo(again, QStringLiteral("/b")));
}

void TestWeb::tabGoesRound()
{
    QWidget *window = openLoaded();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    // A finished download on the shelf.
    TestFolder target;
    MessageBoxAnswerer answerer;
    SaveDialogSeen seen;
    answerSaveDialogs(answerer, seen, target.filePath(QStringLiteral("prices.csv")));
    QVERIFY(goTo(window, QStringLiteral("/b")));
    child<QLineEdit>(window, "txtURL")->setText(m_server->url(QStringLiteral("/files/prices.csv")).toString());
    child<QPushButton>(window, "cmdGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(downloadRows(window).size(), 1, kLoadTimeout);
    auto *clear = child<QPushButton>(window, "clearDownloads");
    QTRY_VERIFY_WITH_TIMEOUT(clear->isVisible(), kLoadTimeout);
    QWidget *rowButton = downloadRows(window).first()->findChild<QDialogButtonBox *>()->buttons().first();
    QWidget *page = browserOf(window)->focusProxy();
    QVERIFY(page);
    const auto nameOf = [&](QWidget *widget) -> QString {
        if (!widget)
            return QStringLiteral("(none)");
        if (widget == page)
            return QStringLiteral("page");
        if (widget == rowButton)
            return QStringLiteral("row");
        return widget->objectName();
    };

    // Round the window twice with Tab, then twice with Shift+Tab, from 执行: every control in turn, the
    // page and the shelf in the browser's place, and back to where it began.
    const QStringList round = {"cmdGo",   "txtURL",   "cmdBack",  "page",     "row",      "clearDownloads", "cmdHome",
                               "cmdExit", "Command1", "Command2", "Command3", "Command4", "Command5",       "Command6"};
    // The Save dialog has gone: the window is the active one again.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (const bool forward : {true, false}) {
        child<QWidget>(window, "cmdGo")->setFocus(Qt::OtherFocusReason);
        QStringList visited{nameOf(QApplication::focusWidget())};
        for (int i = 0; i < 2 * round.size(); ++i) {
            QWidget *before = QApplication::focusWidget();
            QVERIFY2(before, qPrintable(visited.join(u',')));
            // In the page, Tab first goes through the page's own link, in the page's own time; then
            // it leaves the page.
            for (int press = 0; press < (before == page ? 4 : 1); ++press) {
                QTest::keyClick(before, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                if (QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 1500))
                    break;
            }
            visited << nameOf(QApplication::focusWidget());
        }
        QStringList expected;
        for (int i = 0; i <= 2 * round.size(); ++i)
            expected << round.at((forward ? i : (2 * round.size() - i)) % round.size());
        QVERIFY2(visited == expected, qPrintable(visited.join(u',')));
    }

    // A screen reader finds the shelf and its controls in the window, by names that say what they do.
    QStringList names;
    QVERIFY2(accessibleNamesIn(window, &names), qPrintable(names.join(u'|')));
    const QString saved = QStringLiteral("下载完成：%1").arg(QDir::toNativeSeparators(target.filePath("prices.csv")));
    for (const QString &name : {QStringLiteral("下载栏"), saved, QStringLiteral("关闭下载栏：prices.csv"),
                                QStringLiteral("清除已完成的下载")})
        QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" not among: ") + names.join(u'|')));
}

bool TestWeb::accessibleNamesIn(QWidget *window, QStringList *names)
{
    QAccessibleInterface *windowInterface = QAccessible::queryAccessibleInterface(window);
    if (!windowInterface)
        return false;
    bool whole = true;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *item = node->child(i);
            if (!item || !item->object() || !item->object()->isWidgetType())
                continue;
            *names << item->text(QAccessible::Name);
            if (item->parent()->object() != node->object()) {
                whole = false;
                *names << QStringLiteral("(not a child of its parent)");
                continue;
            }
            walk(item);
        }
    };
    walk(windowInterface);
    return whole;
}

int main(int argc, char **argv)
{
    // The home folder and the download folder in it are the test's own: the save dialogs start there,
    // and what a download writes anywhere near them is seen.
    QTemporaryDir config;
    QTemporaryDir root;
    homeFolder() = root.filePath(QStringLiteral("home"));
    downloadFolder() = homeFolder() + QStringLiteral("/下载");
    rootFolder() = root.path();
    if (!QDir().mkpath(downloadFolder()) || !QDir().mkpath(root.filePath(QStringLiteral("elsewhere"))))
        qFatal("cannot make the test's home folder");
    qputenv("HOME", QFile::encodeName(homeFolder()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(dirs.fileName()));
    dirs.write("XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(downloadFolder()) + "\"\n");
    dirs.close();

    // As the program does: before the application exists.
    WebLookup::prepareApplication();
    QApplication app(argc, argv);
    WebLookup::Testing::setModuleFolder(TestFolder::distDir());
    TestWeb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web.moc"
