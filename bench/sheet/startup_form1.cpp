// Starts exactly as the program does (fonts, main window, start-up with the
// catalogue and the stored skin), then quits after the first paint. With
// --steps it prints its resident memory after each step (see FirstPaint.h).
#include "FirstPaint.h"
#include "common/ProgramFolder.h"
#include "gui/QtTranslations.h"
#include "gui/Ui.h"
#include "gui/WindowPlacement.h"
#include "sheet/Form1.h"
#include "web/WebWindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    printStep(argc, argv, "process started");
    WebLookup::prepareApplication();
    QApplication app(argc, argv);
    printStep(argc, argv, "application");
    Ui::installFontSubstitutions();
    printStep(argc, argv, "font substitutions");
    QtTranslations::install(QStringLiteral("qtbase"));
    printStep(argc, argv, "Qt's translations");
    // The staged program folder is the parent of bench/.
    const QString folder = QDir(ProgramFolder::current()).absoluteFilePath(QStringLiteral(".."));
    QDir::setCurrent(folder);
    Form1 window(folder);
    printStep(argc, argv, "main window built");
    if (window.Load() != Form1::StartState::Normal)
        return 1;
    printStep(argc, argv, "start-up (catalogue, skin)");
    WindowPlacement::centreOnScreen(&window);
    QuitAfterFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    const int status = app.exec();
    printStep(argc, argv, "first paint");
    return status;
}
