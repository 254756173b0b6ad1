#include "common/ProgramFolder.h"
#include "common/QtTranslations.h"
#include "common/Ui.h"
#include "common/WindowPlacement.h"
#include "sheet/Form1.h"
#include "web/WebWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // What the browser module needs settled before the application object exists.
    WebLookup::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnivo"));
    QApplication::setApplicationVersion(QStringLiteral("2.1"));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.tarnivo.Tarnivo"));
    Ui::installFontSubstitutions();
    // Qt's own buttons and dialogs speak the user's language, before the first window.
    QtTranslations::install(QStringLiteral("qtbase"));

    Form1 window(ProgramFolder::current());
    if (window.Load() == Form1::StartState::Ended)
        return 0;
    WindowPlacement::centreOnScreen(&window);
    window.show();
    return app.exec();
}
