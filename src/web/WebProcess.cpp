#include "web/WebProcess.h"

#include "web/WebAddresses.h"
#include "web/WebMessage.h"
#include "web/WebTesting.h"
#include "web/WebWindow.h"

#include <QApplication>
#include <QEventLoopLocker>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace WebLookup {

namespace {

// Testing-only arguments of the child, after the folder: the fixed addresses to use instead of the
// program's own (six sites, then the home page), and a line "loaded" on standard output once the start
// page has loaded. The program itself passes neither.
constexpr char kAddressesArgument[] = "--addresses";
constexpr char kReportLoadedArgument[] = "--report-loaded";

// How long Exit waits for the child to end by itself before it is killed: a child stuck in the engine
// does not answer.
constexpr int kQuitWaitMs = 3000;

struct ChildState
{
    QPointer<QProcess> process;
    // Keeps the main process running while the web window is open, even with no window of its own.
    std::unique_ptr<QEventLoopLocker> keepRunning;
    QString program;
    QString folder;
    // A raise went to the child, and the child has not said yet that it followed it.
    bool raiseUnanswered = false;
};

ChildState &child()
{
    static ChildState state;
    return state;
}

bool running()
{
    const ChildState &state = child();
    return state.process && state.process->state() != QProcess::NotRunning;
}

void send(const WebMessage::Message &message)
{
    if (running())
        child().process->write(WebMessage::encode(message));
}

void startChild(const QString &programFolder);

// The child has ended, or its window has closed and it is ending: it is no longer the web window. A raise
// it had not answered was dropped on its way out (the user asked for the window again just as it
// closed), so a fresh one opens now: the request is never lost, whichever came first.
void letGo(QProcess *process)
{
    ChildState &state = child();
    if (state.process != process)
        return;
    const bool asked = state.raiseUnanswered;
    state.process = nullptr;
    state.raiseUnanswered = false;
    if (asked) {
        startChild(state.folder);
        return;
    }
    // The last window of the program may have been this one: the main process may end now.
    state.keepRunning.reset();
}

void readReplies(QProcess *process, WebMessage::LineReader &lines)
{
    for (const QByteArray &line : lines.feed(process->readAllStandardOutput())) {
        const std::optional<WebMessage::Reply> reply = WebMessage::parseReply(line);
        if (!reply) {
            // Not ours (the engine printing something): where the program's own output goes.
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        } else if (*reply == WebMessage::Reply::Raised) {
            if (child().process == process)
                child().raiseUnanswered = false;
        } else {
            letGo(process);
        }
    }
}

QStringList childArguments(const QString &programFolder)
{
    QStringList arguments{QString::fromLatin1(kWebWindowArgument), programFolder};
    const SiteAddresses &addresses = currentAddresses();
    const SiteAddresses &fixed = fixedAddresses();
    if (addresses.sites != fixed.sites || addresses.home != fixed.home) {
        arguments << QString::fromLatin1(kAddressesArgument);
        for (const QString &site : addresses.sites)
            arguments << site;
        arguments << addresses.home;
    }
    return arguments;
}

void startChild(const QString &programFolder)
{
    ChildState &state = child();
    auto *process = new QProcess(qApp);
    process->setProgram(state.program.isEmpty() ? QCoreApplication::applicationFilePath() : state.program);
    process->setArguments(childArguments(programFolder));
    // Standard input carries our messages and standard output the child's replies; what the child
    // says on standard error goes where the program's own errors go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto lines = std::make_shared<WebMessage::LineReader>();
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [process, lines] { readReplies(process, *lines); });
    QObject::connect(process, &QProcess::finished, process, [process, lines] {
        readReplies(process, *lines);
        letGo(process);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qWarning("Web window: %s", qPrintable(process->errorString()));
        ChildState &state = child();
        if (state.process == process) {
            state.process = nullptr;
            state.raiseUnanswered = false;
            state.keepRunning.reset();
        }
        process->deleteLater();
    });
    static bool endsWithApplication = false;
    if (!endsWithApplication) {
        endsWithApplication = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { endWebWindowProcess(); });
    }
    state.process = process;
    state.folder = programFolder;
    state.raiseUnanswered = false;
    state.keepRunning = std::make_unique<QEventLoopLocker>();
    process->start();
}

// The child: the messages of the main process, read from standard input while the window is open.
class MessageReader : public QObject
{
public:
    MessageReader(const QString &programFolder, QObject *parent)
        : QObject(parent), m_folder(programFolder), m_notifier(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &MessageReader::readMessages);
        // The process ends with its window. From the moment the window has closed, a raise is dropped,
        // and the main process is told so: it opens a fresh process for the next request.
        connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] {
            if (m_ending)
                return;
            m_ending = true;
            reply(WebMessage::Reply::Closed);
        });
    }

private:
    void readMessages()
    {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The main process is gone or has nothing more to say: the window stays for its user.
            m_notifier.setEnabled(false);
            return;
        }
        for (const QByteArray &line : m_lines.feed(QByteArrayView(buffer, got))) {
            if (const std::optional<WebMessage::Message> message = WebMessage::parse(line))
                follow(*message);
        }
    }

    void follow(const WebMessage::Message &message)
    {
        switch (message.kind) {
        case WebMessage::Kind::Raise:
            if (m_ending)
                break;
            showWebWindow(m_folder);
            reply(WebMessage::Reply::Raised);
            break;
        case WebMessage::Kind::Look:
            if (WebWindow *window = openWebWindow())
                window->showLook(message.skinPath, message.hue);
            break;
        case WebMessage::Kind::Quit:
            // Every event loop ends, a page's message box among them; the window goes with the process.
            QCoreApplication::exit(0);
            break;
        }
    }

    static void reply(WebMessage::Reply what)
    {
        const QByteArray line = WebMessage::encode(what);
        // Unbuffered, so that it goes before anything the process prints after it. A main process that
        // is gone reads nothing: the window stays for its user all the same.
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
    }

    QString m_folder;
    QSocketNotifier m_notifier;
    WebMessage::LineReader m_lines;
    bool m_ending = false;
};

// Prints "loaded" when the start page has loaded, for the benchmark that times the opening.
class LoadReporter : public QObject
{
    Q_OBJECT
public slots:
    void loaded()
    {
        if (m_done)
            return;
        m_done = true;
        std::fputs("loaded\n", stdout);
        std::fflush(stdout);
    }

private:
    bool m_done = false;
};

} // namespace

void showWebWindowProcess(const QString &programFolder)
{
    if (running()) {
        send({WebMessage::Kind::Raise, 0, QString()});
        child().raiseUnanswered = true;
    } else {
        startChild(programFolder);
    }
}

void showLookInWebWindow(const QString &skinPath, int hue)
{
    send({WebMessage::Kind::Look, hue, skinPath});
}

void endWebWindowProcess()
{
    if (!running())
        return;
    QProcess *process = child().process;
    process->write(WebMessage::encode({WebMessage::Kind::Quit, 0, QString()}));
    process->closeWriteChannel();
    if (!process->waitForFinished(kQuitWaitMs)) {
        process->kill();
        process->waitForFinished(kQuitWaitMs);
    }
}

qint64 webWindowProcessId()
{
    return running() ? child().process->processId() : 0;
}

int runWebWindowProcess(const QStringList &arguments)
{
    if (arguments.size() < 3 || arguments.at(1) != QLatin1String(kWebWindowArgument)) {
        std::fputs("tarnivo: --web-window needs the program folder\n", stderr);
        return 2;
    }
    const QString &folder = arguments.at(2);
    bool reportLoaded = false;
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String(kReportLoadedArgument)) {
            reportLoaded = true;
        } else if (arguments.at(i) == QLatin1String(kAddressesArgument) && i + 7 < arguments.size()) {
            SiteAddresses addresses;
            for (QString &site : addresses.sites)
                site = arguments.at(++i);
            addresses.home = arguments.at(++i);
            Testing::replaceAddresses(addresses);
        }
    }

    // Replies go to a pipe whose reader may be gone: that is no reason for the window to end.
    std::signal(SIGPIPE, SIG_IGN);
    MessageReader reader(folder, qApp);
    showWebWindow(folder);
    LoadReporter reporter;
    if (reportLoaded) {
        WebWindow *window = openWebWindow();
        QWidget *browser = window ? window->findChild<QWidget *>(QStringLiteral("WebBrowser")) : nullptr;
        if (browser && browser->metaObject()->indexOfSignal("loadFinished(bool)") >= 0)
            QObject::connect(browser, SIGNAL(loadFinished(bool)), &reporter, SLOT(loaded()));
        else
            std::fputs("unavailable\n", stdout);
    }
    return QApplication::exec();
}

namespace Testing {

void setWebWindowProgram(const QString &program)
{
    child().program = program;
}

} // namespace Testing

} // namespace WebLookup

#include "WebProcess.moc"
