#pragma once

#include "sheet/ConfigurationSheet.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QWidget;

// Keeps the sheet, the user's work and the one thing the program never saves, in a small file
// beside sys.ini while the program runs, so that a kill, a crash, a lost display or a power cut
// does not lose it:
//
// - "<folder>/.sheet-<pid>.recovery", a SheetRecord, written within a second of a change: the
//   changes of that second are written once, by a thread of its own (a key press never waits on
//   the disk), each time as a whole new file put in the old one's place (WholeFile::write), so
//   that the file is always a whole record, old or new.
// - "<folder>/.sheet-<pid>.lock", held locked (flock) for as long as the program runs. The lock
//   goes with the process, however it ends: a record whose lock nobody holds is a leftover. So
//   is a lock with no record (a kill before the first change), which a later start removes.
//
// A normal end (Exit, or closing the windows) removes both. The next start finds a leftover and
// asks once whether to bring its sheet back; either way the leftover is then removed. Two copies
// on one folder each keep their own files and never offer each other's while the owner runs.
class SheetRecovery : public QObject
{
public:
    using Snapshot = std::function<ConfigurationSheet()>;
    using Restore = std::function<void(const ConfigurationSheet &)>;

    SheetRecovery(QString programFolder, Snapshot snapshot, QObject *parent = nullptr);
    ~SheetRecovery() override; // a normal end: the files go

    // Asks whether to bring back the sheet of a copy that ended without closing, when there is
    // one that is not the start state; restore is called with it on Yes. Leftovers (read or not)
    // are removed afterwards, damaged ones left alone.
    void offerLeftover(QWidget *parent, const Restore &restore);

    // Starts keeping the sheet: from now on each change is written within a second.
    void start();

    // The sheet has changed (or may have): it is written within a second.
    void sheetChanged();

    // Writes what is pending now and waits until it is on disk (for tests).
    void flush();

    QString recordPath() const { return m_recordPath; }

    // How long after the first change of a batch the sheet is written.
    static constexpr int kDelayMs = 400;

    inline static const QString kQuestion =
        QStringLiteral("程序上次没有正常结束，当时的配置单还在。\n要恢复这份配置单吗？");

private:
    void writeNow();
    void writerLoop();

    QString m_folder;
    Snapshot m_snapshot;
    QString m_recordPath;
    QString m_lockPath;
    int m_lockFd = -1;
    QTimer m_timer;
    QByteArray m_written; // what the file holds (or is about to hold)
    bool m_started = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<QByteArray> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_writer;
};
