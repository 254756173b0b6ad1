// Starts exactly as the program does (fonts, main window, start-up with the
// catalogue and the stored skin), then quits after the first paint.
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
    WebLookup::prepareApplication();
    QApplication app(argc, argv);
    Ui::installFontSubstitutions();
    QtTranslations::install(QStringLiteral("qtbase"));
    // The staged program folder is the parent of bench/.
    const QString folder = QDir(ProgramFolder::current()).absoluteFilePath(QStringLiteral(".."));
    QDir::setCurrent(folder);
    Form1 window(folder);
    if (window.Load() != Form1::StartState::Normal)
        return 1;
    WindowPlacement::centreOnScreen(&window);
    QuitAfterFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
