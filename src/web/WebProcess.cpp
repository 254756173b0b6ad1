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
    // Only standard input is ours; what the child prints goes where the program's own output goes.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process] {
        ChildState &state = child();
        if (state.process == process) {
            state.process = nullptr;
            // The last window of the program may have been this one: the main process may end now.
            state.keepRunning.reset();
        }
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qWarning("Web window: %s", qPrintable(process->errorString()));
        ChildState &state = child();
        if (state.process == process) {
            state.process = nullptr;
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
            showWebWindow(m_folder);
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

    QString m_folder;
    QSocketNotifier m_notifier;
    WebMessage::LineReader m_lines;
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
    if (running())
        send({WebMessage::Kind::Raise, 0, QString()});
    else
        startChild(programFolder);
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
