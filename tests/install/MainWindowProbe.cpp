// Loaded into the installed program by the install tests (LD_PRELOAD), which cannot reach inside it
// otherwise: the program takes no arguments. Once the main window is up, the probe writes what the
// tests check to the file named by TARNIVO_PROBE_REPORT and ends the program the normal way, so a
// crash on the way out is seen too. It also lists the modules the program has loaded from its folder
// ("module=<path>"). In the web window's process (the program started again with --web-window) it
// writes, once the web window shows, that process's modules to the report's name with ".web" added,
// and the main window's probe waits for that file before it ends the program, when it triggered "cx".
//
// TARNIVO_PROBE_TRIGGER may name menu items (objectNames, comma-separated) to trigger one after the
// other first; each message box they show is written down ("message=<title><TAB><text>") and
// answered with its default button; any other dialog is written down ("dialog=<objectName>") and
// cancelled. A message box before the main window (the first-run prompt, an error) is written down
// and ends the program with status 3, unless TARNIVO_PROBE_ANSWER_FIRST is set: then it is answered
// like the others. No main window within 60 s: status 4.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

void writeReport(const QString &text, const QString &suffix = QString())
{
    QFile file(qEnvironmentVariable("TARNIVO_PROBE_REPORT") + suffix);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush())
        _exit(5);
}

QString describeMainWindow(const QWidget *window)
{
    QString report;
    report += QStringLiteral("title=%1\n").arg(window->windowTitle());
    report += QStringLiteral("folder=%1\n").arg(QCoreApplication::applicationDirPath());
    // The 26 model lists, Combo2 to Combo27, item by item.
    static const QRegularExpression modelList(QStringLiteral("^Combo([2-9]|1[0-9]|2[0-7])$"));
    int lists = 0;
    int items = 0;
    QString entries;
    for (const QComboBox *list : window->findChildren<QComboBox *>()) {
        if (!modelList.match(list->objectName()).hasMatch())
            continue;
        ++lists;
        for (int i = 0; i < list->count(); ++i, ++items)
            entries += QStringLiteral("%1.%2=%3\n").arg(list->objectName()).arg(i).arg(list->itemText(i));
    }
    report += QStringLiteral("lists=%1\nitems=%2\n").arg(lists).arg(items);
    return report + entries;
}

// The shared objects the process has mapped from the program's folder: the modules loaded on use.
QString loadedModules()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    QStringList modules;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype start = line.indexOf('/');
        const QString path = start < 0 ? QString() : QString::fromUtf8(line.mid(start));
        if (path.startsWith(folder) && path.endsWith(u".so") && !modules.contains(path))
            modules.append(path);
    }
    QString report;
    for (const QString &path : modules)
        report += QStringLiteral("module=%1\n").arg(path);
    return report;
}

struct Probe
{
    QTimer timer;
    QElapsedTimer clock;
    QWidget *window = nullptr;
    QString report;
    QStringList triggers = qEnvironmentVariable("TARNIVO_PROBE_TRIGGER").split(u',', Qt::SkipEmptyParts);
    bool answerEarlyBoxes = qEnvironmentVariableIsSet("TARNIVO_PROBE_ANSWER_FIRST");
    bool commandRunning = false;

    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && !qobject_cast<QMessageBox *>(modal)) {
            report += QStringLiteral("dialog=%1\n").arg(dialog->objectName());
            dialog->reject();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            report += QStringLiteral("message=%1\t%2\n").arg(box->windowTitle(), box->text());
            if (!window && !answerEarlyBoxes) {
                writeReport(report);
                _exit(3);
            }
            QAbstractButton *answer = box->defaultButton();
            if (!answer)
                answer = box->buttons().value(0);
            if (answer)
                answer->click();
            return;
        }
        if (!window) {
            for (QWidget *candidate : QApplication::topLevelWidgets()) {
                if (candidate->objectName() == u"Form1" && candidate->isVisible())
                    window = candidate;
            }
            if (!window) {
                if (clock.hasExpired(60000)) {
                    writeReport(QStringLiteral("timeout\n"));
                    _exit(4);
                }
                return;
            }
            report = describeMainWindow(window) + report;
        }
        if (commandRunning)
            return;
        if (!triggers.isEmpty()) {
            const QString name = triggers.takeFirst();
            auto *action = window->findChild<QAction *>(name);
            if (!action) {
                report += QStringLiteral("missing=%1\n").arg(name);
                return;
            }
            report += QStringLiteral("triggered=%1\n").arg(name);
            // Run from the event loop, as a click would; a message box it opens is answered above.
            commandRunning = true;
            QTimer::singleShot(0, action, [this, action] {
                action->trigger();
                commandRunning = false;
            });
            return;
        }
        // The web window's process has loaded the browser by the time its window shows.
        if (report.contains(QLatin1String("triggered=cx\n")) &&
            !QFile::exists(qEnvironmentVariable("TARNIVO_PROBE_REPORT") + kWebSuffix) && !clock.hasExpired(60000))
            return;
        timer.stop();
        writeReport(report + loadedModules());
        QCoreApplication::exit(0);
    }

    static inline const QString kWebSuffix = QStringLiteral(".web");
};

void watchForWebWindow()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
        for (const QWidget *candidate : QApplication::topLevelWidgets()) {
            if (candidate->objectName() == u"web" && candidate->isVisible()) {
                timer->stop();
                writeReport(QStringLiteral("web=shown\n") + loadedModules(), Probe::kWebSuffix);
                return;
            }
        }
    });
    timer->start(50);
}

void watchForMainWindow()
{
    if (QCoreApplication::arguments().value(1) == QLatin1String("--web-window")) {
        watchForWebWindow();
        return;
    }
    auto *probe = new Probe;
    probe->clock.start();
    QObject::connect(&probe->timer, &QTimer::timeout, qApp, [probe] { probe->tick(); });
    probe->timer.start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForMainWindow)
