#include "sheet/SheetRecovery.h"

#include "common/ProgramFolder.h"
#include "gui/Ui.h"
#include "settings/WholeFile.h"
#include "sheet/SheetRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral(".sheet-");
const QString kRecordSuffix = QStringLiteral(".recovery");
const QString kLockSuffix = QStringLiteral(".lock");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Opens and locks a lock file; -1 when another process holds it (or it cannot be had).
int takeLock(const QString &path, bool create)
{
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
    const int fd = ::open(native(path).constData(), flags, 0600);
    if (fd < 0)
        return -1;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when fd is open on the file that path names now.
bool isFileAt(int fd, const QString &path)
{
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::lstat(native(path).constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The record at path, read as a regular file of bounded size without following a link.
std::optional<ConfigurationSheet> readRecord(const QString &path)
{
    QByteArray bytes;
    if (WholeFile::readRegular(path, SheetRecord::kMaxBytes, bytes, false) != WholeFile::ReadResult::Read)
        return std::nullopt;
    return SheetRecord::decode(bytes);
}

} // namespace

SheetRecovery::SheetRecovery(QString programFolder, Snapshot snapshot, QObject *parent)
    : QObject(parent), m_folder(std::move(programFolder)), m_snapshot(std::move(snapshot))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &SheetRecovery::writeNow);
}

SheetRecovery::~SheetRecovery()
{
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_writer.join();
    }
    if (m_lockFd >= 0) {
        ::unlink(native(m_recordPath).constData());
        ::unlink(native(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

namespace {

// The process id in the name of a recovery file or lock (".sheet-<id><suffix>"), or an empty text for
// any other name. Read by hand: a regular expression would load its engine into every start for one
// name.
QString ownerOf(const QString &fileName, const QString &suffix)
{
    if (!fileName.startsWith(kPrefix) || !fileName.endsWith(suffix))
        return QString();
    const QString id = fileName.mid(kPrefix.size(), fileName.size() - kPrefix.size() - suffix.size());
    const bool digits =
        !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? id : QString();
}

// The file of owner's with that suffix in folder: ownerOf() turned round.
QString fileOf(const QString &folder, const QString &owner, const QString &suffix)
{
    return ProgramFolder::filePath(folder, kPrefix + owner + suffix);
}

// How old a lock with no record beside it must be before a start takes it for a leftover: a copy
// locks its lock file right after making it, so only a copy that is starting at this very moment
// has one that nobody holds yet.
constexpr qint64 kLoneLockAgeMs = 10000;

// A lock with no record beside it is left by a copy that was killed before its sheet first changed.
// It is removed when nobody holds it, it is old enough and empty, as ours are.
void removeLoneLock(const QString &lock)
{
    const QByteArray path = native(lock);
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 ||
        (qint64(::time(nullptr)) - qint64(st.st_mtim.tv_sec)) * 1000 < kLoneLockAgeMs)
        return;
    const int fd = takeLock(lock, false);
    if (fd < 0)
        return;
    ::unlink(path.constData());
    ::close(fd);
}

} // namespace

void SheetRecovery::offerLeftover(QWidget *parent, const Restore &restore)
{
    struct Leftover
    {
        QString record;
        QString lock;
        int lockFd;
        qint64 modified;
        std::optional<ConfigurationSheet> sheet;
    };
    QList<Leftover> leftovers;
    const QFileInfoList entries =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (const QString lockOwner = ownerOf(entry.fileName(), kLockSuffix); !lockOwner.isEmpty()) {
            if (!QFileInfo::exists(fileOf(m_folder, lockOwner, kRecordSuffix)))
                removeLoneLock(entry.filePath());
            continue;
        }
        const QString owner = ownerOf(entry.fileName(), kRecordSuffix);
        if (owner.isEmpty())
            continue;
        const QString lock = fileOf(m_folder, owner, kLockSuffix);
        // A lock another process holds: that copy still runs and keeps its own sheet.
        int fd = takeLock(lock, false);
        if (fd < 0 && QFileInfo::exists(lock))
            continue;
        leftovers.append(
            {entry.filePath(), lock, fd, entry.lastModified().toMSecsSinceEpoch(), readRecord(entry.filePath())});
    }
    // The newest sheet that holds anything is offered; the start state is nothing to bring back.
    std::sort(leftovers.begin(), leftovers.end(),
              [](const Leftover &a, const Leftover &b) { return a.modified > b.modified; });
    const auto offered = std::find_if(leftovers.begin(), leftovers.end(), [](const Leftover &leftover) {
        return leftover.sheet && *leftover.sheet != ConfigurationSheet();
    });
    if (offered != leftovers.end()) {
        const auto answer = Ui::showMessage(parent, kQuestion, Ui::kProgramTitle, QMessageBox::Question,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            restore(*offered->sheet);
    }
    for (const Leftover &leftover : leftovers) {
        // A record that is no record of ours is left as it is.
        if (leftover.sheet) {
            ::unlink(native(leftover.record).constData());
            if (leftover.lockFd >= 0)
                ::unlink(native(leftover.lock).constData());
        }
        if (leftover.lockFd >= 0)
            ::close(leftover.lockFd);
    }
}

void SheetRecovery::start()
{
    if (m_started)
        return;
    m_started = true;
    const QString id = QString::number(::getpid());
    m_recordPath = fileOf(m_folder, id, kRecordSuffix);
    m_lockPath = fileOf(m_folder, id, kLockSuffix);
    m_lockFd = takeLock(m_lockPath, true);
    if (m_lockFd >= 0 && !isFileAt(m_lockFd, m_lockPath)) {
        // Another start took an old lock of this process id for a leftover and removed it between
        // our open and our lock: a new one.
        ::close(m_lockFd);
        m_lockFd = takeLock(m_lockPath, true);
    }
    if (m_lockFd < 0)
        return; // a folder we cannot write to: there is nothing to keep the sheet in
    // The start state needs no record: a kill before the first change leaves nothing to offer. A
    // sheet just brought back is written at once, since its leftover is gone.
    m_written = SheetRecord::encode(ConfigurationSheet());
    m_writer = std::thread([this] { writerLoop(); });
    writeNow();
}

void SheetRecovery::sheetChanged()
{
    if (m_lockFd >= 0 && !m_timer.isActive())
        m_timer.start();
}

void SheetRecovery::writeNow()
{
    m_timer.stop();
    if (m_lockFd < 0)
        return;
    QByteArray bytes = SheetRecord::encode(m_snapshot());
    if (bytes == m_written)
        return;
    m_written = bytes;
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(bytes);
    }
    m_wake.notify_all();
}

void SheetRecovery::flush()
{
    if (m_timer.isActive())
        writeNow();
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_pending && !m_busy; });
}

void SheetRecovery::writerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stop; });
        if (!m_pending)
            return;
        const QByteArray bytes = std::move(*m_pending);
        m_pending.reset();
        m_busy = true;
        lock.unlock();
        // A failure (a full disk) is not the user's concern now: the next change tries again.
        WholeFile::write(m_recordPath, bytes);
        lock.lock();
        m_busy = false;
        m_wake.notify_all();
    }
}
