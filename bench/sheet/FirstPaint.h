#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// With --steps, prints the resident memory of the process after a step of the start-up and the
// peak so far (VmRSS and VmHWM of /proc/self/status), to find which step costs what.
inline void printStep(int argc, char *argv[], const char *step)
{
    bool wanted = false;
    for (int i = 1; i < argc; ++i)
        wanted = wanted || QByteArray(argv[i]) == "--steps";
    if (!wanted)
        return;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    long rss = 0, peak = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = std::atol(line.mid(6).trimmed().constData());
        else if (line.startsWith("VmHWM:"))
            peak = std::atol(line.mid(6).trimmed().constData());
    }
    std::printf("step %-28s RSS %6.1f MB  peak %6.1f MB\n", step, double(rss) / 1024, double(peak) / 1024);
    std::fflush(stdout);
}

// Ends the program once the watched window has painted for the first time
// (under a real X server that is after the window has been mapped), and
// prints the wall-clock time of that paint in nanoseconds since the epoch,
// so that the caller can take the time from the moment it started us.
class QuitAfterFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("painted %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};
