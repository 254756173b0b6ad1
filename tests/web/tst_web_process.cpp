// The web window in a process of its own, opened from a real main window in this process against a
// loopback server: the staged program is started again as the web window's process, as the program
// starts it. What happens to that process (a crash, a kill, a page's endless message boxes) leaves
// the main window, its sheet and its event loop alone, and the next request opens a fresh window.
#include "LoopbackHttpServer.h"
#include "sheet/Form1.h"
#include "support/TestFolder.h"
#include "web/WebAddresses.h"
#include "web/WebProcess.h"
#include "web/WebTesting.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <signal.h>

namespace {

// The web window's process starts Chromium: allow for a slow machine.
constexpr int kStartTimeout = 60000;
// How long a request that should not come is waited for.
constexpr int kAbsenceMargin = 3000;

// Whether any library of Qt WebEngine is mapped into this process.
bool webEngineLoadedHere()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libQt6WebEngine");
}

} // namespace

class TestWebProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensInAProcessOfItsOwn();
    void mainWindowOutlivesTheBrowser_data();
    void mainWindowOutlivesTheBrowser();
    void messageBoxLoopBlocksOnlyTheBrowser();
    void endsWithTheProgram();
    void requestNeverLost_data();
    void requestNeverLost();

private:
    // Opens the web window from the main window and waits for the request of path (the start page).
    bool openAndWaitFor(const QString &path);
    bool waitForRequest(const QString &path, int timeout);
    void useStartPage(const QString &path);
    QLineEdit *box(const char *name) const { return m_window->findChild<QLineEdit *>(QLatin1String(name)); }
    // The main window still runs a command to its end: Calculate writes the total.
    void mainWindowAnswers();

    std::unique_ptr<LoopbackHttpServer> m_server;
    TestFolder m_folder;
    std::unique_ptr<Form1> m_window;
};

void TestWebProcess::initTestCase()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    const QString program = TestFolder::distDir() + QStringLiteral("/tarnivo");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    WebLookup::Testing::setWebWindowProgram(program);
    m_folder.copyShippedIni();
    QVERIFY(QDir(TestFolder::sourceDir() + QStringLiteral("/data/Skins")).exists());
}

void TestWebProcess::init()
{
    useStartPage(QStringLiteral("/a"));
    m_window = std::make_unique<Form1>(m_folder.path());
    QCOMPARE(m_window->Load(), Form1::StartState::Normal);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestWebProcess::cleanup()
{
    WebLookup::endWebWindowProcess();
    QCOMPARE(WebLookup::webWindowProcessId(), 0);
    m_window.reset();
}

void TestWebProcess::useStartPage(const QString &path)
{
    WebLookup::SiteAddresses addresses;
    for (int i = 0; i < 5; ++i)
        addresses.sites[size_t(i)] = m_server->url(QStringLiteral("/site%1").arg(i + 1)).toString();
    addresses.sites[5] = m_server->url(path).toString();
    addresses.home = m_server->url(QStringLiteral("/home")).toString();
    WebLookup::Testing::replaceAddresses(addresses);
}

bool TestWebProcess::waitForRequest(const QString &path, int timeout)
{
    QSignalSpy requested(m_server.get(), &LoopbackHttpServer::requested);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        for (const QList<QVariant> &args : std::as_const(requested)) {
            if (args.first().toString() == path)
                return true;
        }
        requested.wait(int(std::max<qint64>(1, timeout - clock.elapsed())));
    }
    return false;
}

bool TestWebProcess::openAndWaitFor(const QString &path)
{
    // The request comes through this event loop, so none can pass before the wait begins.
    m_window->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    return waitForRequest(path, kStartTimeout);
}

void TestWebProcess::mainWindowAnswers()
{
    box("Text2")->setText(QStringLiteral("1000"));
    box("Text7")->setText(QStringLiteral("900"));
    m_window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QCOMPARE(box("Text28")->text(), QStringLiteral("1900"));
    // And its event loop runs: a timer fires on time.
    bool fired = false;
    QTimer::singleShot(50, [&fired] { fired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 1000);
}

void TestWebProcess::opensInAProcessOfItsOwn()
{
    QVERIFY(openAndWaitFor(QStringLiteral("/a")));
    const qint64 pid = WebLookup::webWindowProcessId();
    QVERIFY(pid > 0);
    QVERIFY(pid != QCoreApplication::applicationPid());
    // The main window's process has no web window and never loaded the browser engine.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(top->objectName() != QLatin1String("web"));
    QVERIFY(!webEngineLoadedHere());

    // Asked for again (the button, then the menu item), the open window comes forward: the same
    // process, and the start page is not loaded again.
    m_window->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    QAction *menuItem = m_window->findChild<QAction *>(QStringLiteral("cx"));
    QVERIFY(menuItem);
    menuItem->trigger();
    QVERIFY(!waitForRequest(QStringLiteral("/a"), kAbsenceMargin));
    QCOMPARE(WebLookup::webWindowProcessId(), pid);
}

void TestWebProcess::mainWindowOutlivesTheBrowser_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("crash (SIGSEGV)") << int(SIGSEGV);
    QTest::newRow("abort (SIGABRT)") << int(SIGABRT);
    QTest::newRow("killed (SIGKILL)") << int(SIGKILL);
}

void TestWebProcess::mainWindowOutlivesTheBrowser()
{
    QFETCH(int, signal);
    // The user's sheet, typed before the browser goes.
    box("Text2")->setText(QStringLiteral("1234"));
    QVERIFY(openAndWaitFor(QStringLiteral("/a")));
    const qint64 pid = WebLookup::webWindowProcessId();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), signal), 0);
    QTRY_COMPARE_WITH_TIMEOUT(WebLookup::webWindowProcessId(), 0, 20000);

    QVERIFY(m_window->isVisible());
    QCOMPARE(box("Text2")->text(), QStringLiteral("1234"));
    mainWindowAnswers();

    // The next request opens a fresh window, in a new process, on the start page.
    QVERIFY(openAndWaitFor(QStringLiteral("/a")));
    const qint64 fresh = WebLookup::webWindowProcessId();
    QVERIFY(fresh > 0);
    QVERIFY(fresh != pid);
}

void TestWebProcess::messageBoxLoopBlocksOnlyTheBrowser()
{
    useStartPage(QStringLiteral("/alertloop"));
    QVERIFY(openAndWaitFor(QStringLiteral("/alertloop")));
    QVERIFY(waitForRequest(QStringLiteral("/alertloop-started"), kStartTimeout));
    // The first box is up in the web window's process, and nobody answers it; the loop has not ended.
    QVERIFY(!waitForRequest(QStringLiteral("/alertloop-ended"), kAbsenceMargin));
    mainWindowAnswers();
    QVERIFY(WebLookup::webWindowProcessId() > 0);

    // Exit ends the web window's process, box and all, by its own hand rather than by a kill.
    const qint64 pid = WebLookup::webWindowProcessId();
    QElapsedTimer clock;
    clock.start();
    WebLookup::endWebWindowProcess();
    QCOMPARE(WebLookup::webWindowProcessId(), 0);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QStringLiteral("it took %1 ms").arg(clock.elapsed())));
    QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
}

void TestWebProcess::endsWithTheProgram()
{
    QVERIFY(openAndWaitFor(QStringLiteral("/a")));
    const qint64 pid = WebLookup::webWindowProcessId();
    QVERIFY(pid > 0);
    // As Exit quits the application: the web window's process goes with it.
    QTimer::singleShot(0, m_window.get(),
                       [this] { m_window->findChild<QPushButton *>(QStringLiteral("Command5"))->click(); });
    QApplication::exec();
    QCOMPARE(WebLookup::webWindowProcessId(), 0);
    QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
}

void TestWebProcess::requestNeverLost_data()
{
    // How a stand-in for the web window's process (what it does when asked to raise its window) shows
    // that the main process opens the window whenever its user asks, however the request and the
    // window's closing cross each other on the pipe.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("processes"); // processes started once the window was asked for twice
    QTest::addColumn<bool>("closedAtStart");
    // The window is open: it comes to the front, in the same process.
    QTest::newRow("raised") << "answers" << 1 << false;
    // The window closed just before the request came: the process dropped it and is ending, slowly.
    QTest::newRow("window closed as it was asked for") << "closes" << 2 << false;
    // The process ended with the request unread.
    QTest::newRow("process ended as it was asked for") << "ends" << 2 << false;
    // The window closed before the request (the first process only): the process counts as ended at
    // once, though it still runs.
    QTest::newRow("window closed before") << "answers" << 2 << true;
}

void TestWebProcess::requestNeverLost()
{
    QFETCH(QString, mode);
    QFETCH(int, processes);
    QFETCH(bool, closedAtStart);
    QTemporaryDir folder;
    const QString starts = folder.filePath(QStringLiteral("starts"));
    const QString program = folder.filePath(QStringLiteral("web-window"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(R"(#!/bin/sh
[ -s "$STARTS" ] && first=0 || first=1
echo "$$" >>"$STARTS"
if [ "$CLOSED_AT_START$first" = 11 ]; then echo closed; sleep 10; exit 0; fi
while read -r line; do
    case "$MODE:$line" in
    answers:raise) echo raised ;;
    closes:raise) echo closed; sleep 10; exit 0 ;;
    ends:raise) exit 0 ;;
    *:quit) exit 0 ;;
    esac
done
)");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("STARTS", QFile::encodeName(starts));
    qputenv("MODE", mode.toLatin1());
    qputenv("CLOSED_AT_START", closedAtStart ? "1" : "0");
    WebLookup::Testing::setWebWindowProgram(program);
    // The process ids of the stand-ins started so far.
    const auto started = [&starts] {
        QFile file(starts);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };

    WebLookup::showWebWindowProcess(m_folder.path());
    QTRY_COMPARE(started().size(), 1);
    if (closedAtStart)
        QTRY_COMPARE(WebLookup::webWindowProcessId(), 0);
    else
        QCOMPARE(WebLookup::webWindowProcessId(), started().first().toLongLong());
    WebLookup::showWebWindowProcess(m_folder.path());
    // A second process, when there is one, starts long before the first would end by itself.
    QTRY_COMPARE_WITH_TIMEOUT(started().size(), processes, 2000);
    if (processes == 1) // a second process would have started within the same time
        QVERIFY(!QTest::qWaitFor([&] { return started().size() > 1; }, 2000));
    QCOMPARE(started().size(), processes);
    QCOMPARE(WebLookup::webWindowProcessId(), started().last().toLongLong());
    WebLookup::Testing::setWebWindowProgram(TestFolder::distDir() + QStringLiteral("/tarnivo"));
}

int main(int argc, char **argv)
{
    // The web window's process writes its profile and downloads under a home folder of the test's own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
    QApplication app(argc, argv);
    TestWebProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_process.moc"
