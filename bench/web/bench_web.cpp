// Serves a page on 127.0.0.1 and times, by turns in the same run:
//   window  the program's web window, in the process the main window starts for it (the staged
//           program with --web-window), until its start page has loaded
//   bare    a bare QWebEngineView loading the same page (bench_web_bare)
// each started the same way, as a fresh process: the time from starting it to the line it prints at
// loadFinished, the wall time to its exit and the CPU time it and its browser processes used, and its
// own figure from asking for the window, or creating the view, to loadFinished (bare only: the window
// prints none); then the start-up of an empty window with and without prepareApplication(), to show
// what it adds to a start. Usage: bench_web [runs]   (QT_QPA_PLATFORM defaults to offscreen)
#include "LoopbackHttpServer.h"
#include "web/WebMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Figures
{
    QList<double> loaded;
    QList<double> wall;
    QList<double> own;
    QList<double> cpu;
};

// User and system time of the waited-for children so far, in ms.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

bool runOnce(const QString &program, const QStringList &arguments, Figures &figures)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Chromium will not start as root with its sandbox; the bare program has nobody to tell it so.
    if (geteuid() == 0) {
        QString flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        if (!flags.split(u' ').contains(QStringLiteral("--no-sandbox")))
            environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                               (flags + QStringLiteral(" --no-sandbox")).trimmed());
    }
    process.setProcessEnvironment(environment);
    // The browser's start-up chatter would bury the figures.
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    double loaded = -1;
    QByteArray output;
    // The first line comes at loadFinished; the web window's process is then told to quit, as Exit does.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        output += process.readAllStandardOutput();
        if (loaded >= 0 || !output.contains('\n'))
            return;
        loaded = double(clock.nsecsElapsed()) / 1e6;
        process.write(WebMessage::encode({WebMessage::Kind::Quit, 0, QString()}));
    });
    const double cpuBefore = childrenCpuMs();
    clock.start();
    process.start(program, arguments);
    loop.exec();
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished();
    output += process.readAllStandardOutput();
    const double cpu = childrenCpuMs() - cpuBefore;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(arguments.join(u' ')));
        return false;
    }
    if (loaded >= 0)
        figures.loaded.append(loaded);
    figures.wall.append(wall);
    figures.cpu.append(cpu);
    bool ok = false;
    const double own = output.trimmed().toDouble(&ok);
    if (ok)
        figures.own.append(own);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString windowProgram = folder + QStringLiteral("/bench_web_window");
    const QString bareProgram = folder + QStringLiteral("/bench_web_bare");
    const QString program = QStringLiteral(TARNIVO_DIST_DIR "/tarnivo");

    LoopbackHttpServer server;
    if (!server.isListening())
        return 1;
    const QString page = server.url(QStringLiteral("/a")).toString();
    // The staged folder holds sys.ini and Skins/, as the program's own folder does; every fixed address
    // (six sites and the home page) is the page.
    QStringList webWindow{QStringLiteral("--web-window"), QStringLiteral(TARNIVO_DIST_DIR),
                          QStringLiteral("--addresses")};
    for (int k = 0; k < 7; ++k)
        webWindow << page;
    webWindow << QStringLiteral("--report-loaded");

    Figures window, bare, startOff, startOn;
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so that neither always finds the caches warm.
        for (int k = 0; k < 2; ++k) {
            if ((i + k) % 2 == 0)
                runOnce(program, webWindow, window);
            else
                runOnce(bareProgram, {page}, bare);
        }
        for (int k = 0; k < 2; ++k) {
            const bool on = (i + k) % 2 == 0;
            runOnce(windowProgram, {QStringLiteral("start"), on ? QStringLiteral("on") : QStringLiteral("off")},
                    on ? startOn : startOff);
        }
    }

    std::printf("web window vs bare QWebEngineView, %d runs each, medians (QPA %s)\n", runs,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))));
    std::printf("  process start to loaded page:  window %7.1f ms   bare %7.1f ms   ratio %.2f\n",
                median(window.loaded), median(bare.loaded), median(window.loaded) / median(bare.loaded));
    std::printf("  process start to its exit:     window %7.1f ms   bare %7.1f ms   ratio %.2f\n", median(window.wall),
                median(bare.wall), median(window.wall) / median(bare.wall));
    std::printf("  CPU time of the process:       window %7.1f ms   bare %7.1f ms   ratio %.2f\n", median(window.cpu),
                median(bare.cpu), median(window.cpu) / median(bare.cpu));
    std::printf("  view created to loaded page:                      bare %7.1f ms\n", median(bare.own));
    std::printf("empty window to first paint:     without prepareApplication %7.1f ms   with %7.1f ms   +%.1f ms\n",
                median(startOff.wall), median(startOn.wall), median(startOn.wall) - median(startOff.wall));
    return 0;
}
