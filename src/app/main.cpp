#include "common/ProgramFolder.h"
#include "gui/QtTranslations.h"
#include "gui/Ui.h"
#include "gui/WindowPlacement.h"
#include "settings/ModIni.h"
#include "sheet/Form1.h"
#include "web/WebProcess.h"
#include "web/WebWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#define TARNIVO_VERSION "2.1"
constexpr char kVersionLine[] = "Tarnivo " TARNIVO_VERSION "\n";

constexpr char kUsage[] = "Usage: tarnivo [--help | --version]\n"
                          "       tarnivo [FILE]\n"
                          "Opens TarnivoV2.1, a price sheet for assembling a PC. Its catalogue, settings,\n"
                          "exports and skins are kept in the program's own folder.\n"
                          "\n"
                          "  FILE       a text export of a build (电脑配置单.txt) to reopen into the sheet\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n";

// --help and --version are answered before anything else: no display is opened and nothing is
// created, so they work on a console. Returns true when one was.
bool answerCommandLine(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kVersionLine, stdout);
            return true;
        }
    }
    return false;
}

// The file to reopen: the first argument that is no option ("--" ends the options).
QString fileArgument(const QStringList &arguments)
{
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (options && argument == u"--") {
            options = false;
            continue;
        }
        if (options && argument.startsWith(u'-'))
            continue;
        return argument;
    }
    return QString();
}

// The program started again by the main window to run the web window in a process of its own.
bool isWebWindowProcess(int argc, char *argv[])
{
    return argc >= 2 && std::strcmp(argv[1], WebLookup::kWebWindowArgument) == 0;
}

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Tarnivo"));
    QApplication::setApplicationVersion(QStringLiteral(TARNIVO_VERSION));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.tarnivo.Tarnivo"));
    Ui::installFontSubstitutions();
    // Qt's own buttons and dialogs speak the user's language, before the first window.
    QtTranslations::install(QStringLiteral("qtbase"));
    // sys.ini that cannot be read or written is an error the program does not trap: its
    // description is shown, and the program ends (in the main window's process and the web window's).
    ModIni::setFailureHandler([](const CommandError &failure) {
        Ui::showMessage(nullptr, failure.description(), Ui::kProgramTitle);
        std::exit(EXIT_FAILURE);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (isWebWindowProcess(argc, argv)) {
        // What the browser module needs settled before the application object exists.
        WebLookup::prepareApplication();
        QApplication app(argc, argv);
        setUpApplication();
        return WebLookup::runWebWindowProcess(QApplication::arguments());
    }
    if (answerCommandLine(argc, argv))
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    QApplication app(argc, argv);
    setUpApplication();

    Form1 window(ProgramFolder::current());
    if (window.Load() == Form1::StartState::Ended)
        return 0;
    // On a screen too small for it (a large scale), the window fits the screen and its sheet scrolls.
    WindowPlacement::centreOnScreen(&window, WindowPlacement::Size::Fitted);
    window.show();
    // A build given as the argument ("Open With" in a file manager) opens once the window shows.
    if (const QString file = fileArgument(QCoreApplication::arguments()); !file.isEmpty())
        QMetaObject::invokeMethod(
            &window, [&window, file] { window.reopen(file); }, Qt::QueuedConnection);
    return app.exec();
}
