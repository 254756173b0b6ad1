// bench_web_window start on|off: creates the application with or without prepareApplication() before
// it, shows an empty window, and quits after its first paint. (The web window itself is timed in the
// process the program starts for it: see bench_web.cpp.)
#include "web/WebWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

class QuitOnPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3 || std::strcmp(argv[1], "start") != 0)
        return 2;
    if (std::strcmp(argv[2], "on") == 0)
        WebLookup::prepareApplication();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(792, 543);
    QuitOnPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
