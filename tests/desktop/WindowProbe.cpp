// Loaded into the staged program by the desktop tests (LD_PRELOAD): what the window manager shows is
// read from outside with xwininfo and xprop, but the size of a control inside a window is not an X
// window of its own. Every 100 ms the probe writes the program's shown windows and the size of each
// browser control to the file named by TARNIVO_WINDOW_REPORT and ".<process id>", one line each:
//   window <objectName> <x> <y> <width> <height>     the inner geometry, on the screen
//   control <objectName> <width> <height>            a control named WebBrowser
#include <QApplication>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

void writeReport()
{
    QString report;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const QRect inner = window->geometry();
        report += QStringLiteral("window %1 %2 %3 %4 %5\n")
                      .arg(window->objectName())
                      .arg(inner.x())
                      .arg(inner.y())
                      .arg(inner.width())
                      .arg(inner.height());
        for (const QWidget *control : window->findChildren<QWidget *>(QStringLiteral("WebBrowser")))
            report += QStringLiteral("control %1 %2 %3\n")
                          .arg(control->objectName())
                          .arg(control->width())
                          .arg(control->height());
    }
    // One file for each process of the program (the main window's, the web window's), named by its id.
    QSaveFile file(qEnvironmentVariable("TARNIVO_WINDOW_REPORT") + u'.' +
                   QString::number(QCoreApplication::applicationPid()));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(report.toUtf8());
        file.commit();
    }
}

void startReporting()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, writeReport);
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startReporting)
