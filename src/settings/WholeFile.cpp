#include "settings/WholeFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio> // renameat2
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace WholeFile {

namespace {

// The file a write to path lands in: a link is followed, also when it dangles.
QByteArray targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return QFile::encodeName(path);
    return QFile::encodeName(info.exists() ? info.canonicalFilePath() : info.symLinkTarget());
}

// The file's permissions forbid writing it. A disk mounted read-only is another
// failure, reported as such by the write.
bool isReadOnly(const QByteArray &target, const struct stat &st)
{
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    return (st.st_mode & anyWrite) == 0 || (::access(target.constData(), W_OK) != 0 && errno == EACCES);
}

int writeAll(int fd, const char *data, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return 0;
}

int closeChecked(int fd, int error)
{
    if (::close(fd) != 0 && error == 0)
        return errno;
    return error;
}

QByteArray folderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.first(slash);
}

QByteArray nameOf(const QByteArray &target)
{
    return target.sliced(target.lastIndexOf('/') + 1);
}

// The rename has made the new file part of the folder; getting the folder itself
// to disk is worth a try, and nothing more.
void syncFolderOf(const QByteArray &target)
{
    const int fd = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A name for a temporary beside target: "<name>.<random>.tmp".
QByteArray temporaryName(const QByteArray &target)
{
    return target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

bool isTemporaryOf(QByteArrayView entry, QByteArrayView name)
{
    if (!entry.startsWith(name) || !entry.endsWith(".tmp") || entry.size() < name.size() + 6 ||
        entry[name.size()] != '.')
        return false;
    for (const char c : entry.sliced(name.size() + 1).chopped(4)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Temporaries of target that a killed write left. Only a writer that holds the
// lock on target names one, for as long as it holds it, so while we hold it any
// that is there is left over.
void removeStaleTemporaries(const QByteArray &target)
{
    DIR *folder = ::opendir(folderOf(target).constData());
    if (!folder)
        return;
    const QByteArray name = nameOf(target);
    while (const dirent *entry = ::readdir(folder)) {
        struct stat st = {};
        if (isTemporaryOf(entry->d_name, name) &&
            ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

// Gives the unnamed file fd a name, which must not exist yet.
int linkUnnamed(int fd, const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST)
        return error;
    // Without /proc mounted; this one needs a privilege.
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno == EEXIST ? EEXIST : error;
}

// What replace() returns when the file at target is no longer the one the new bytes were made
// from: another program changed it (in place, or by putting another file there) meanwhile.
constexpr int kChangedMeanwhile = -2;

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file with the same content: the same inode, size and time of the last write. An editor
// that saves in place changes the size or the time; one that saves by rename puts another inode
// there. (The time of the last change of any kind is no sign: a rename or an unlink changes it.)
bool sameContent(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim);
}

// The same, and nothing else changed about it either.
bool sameState(const struct stat &a, const struct stat &b)
{
    return sameContent(a, b) && sameTime(a.st_ctim, b.st_ctim);
}

// True when the file at target is in the state seen.
bool stillAsSeen(const QByteArray &target, const struct stat &seen)
{
    struct stat now = {};
    return ::stat(target.constData(), &now) == 0 && sameState(now, seen);
}

// Puts the file at temporary in the place of target, which was last seen in the state seen. The two
// are exchanged, so that what was at target is at temporary afterwards: when that is not the file
// seen (another program put its save there since we looked) it is put back and the result is
// kChangedMeanwhile. Either way temporary is then removed. Where the file system cannot exchange,
// a plain rename, which leaves the moment between our look and the rename (one system call) in
// which another program's save can still be put aside by ours.
int putInPlace(const QByteArray &temporary, const QByteArray &target, const struct stat &seen)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        return ::rename(temporary.constData(), target.constData()) == 0 ? 0 : errno;
    }
    struct stat out = {};
    if (::lstat(temporary.constData(), &out) == 0 && !sameContent(out, seen)) {
        // Theirs goes back; ours, now at temporary again, is removed by the caller.
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0)
            return kChangedMeanwhile;
    }
    ::unlink(temporary.constData());
    return 0;
}

// The bytes go to a new file beside the target, put in its place once complete
// and on disk. old is the target's state when it exists; when it does not, the
// new file is only ever added, never put over another (EEXIST then). Right before
// the rename the target is checked to be still in the state expected (old when
// null): when it is not, nothing is put there and the result is kChangedMeanwhile.
int replace(const QByteArray &target, QByteArrayView bytes, const struct stat *old,
            const struct stat *expected = nullptr, struct stat *made = nullptr)
{
    // An unnamed file first: a kill before its name is given leaves nothing.
    int fd = ::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    QByteArray tempName;
    if (!unnamed) {
        // No unnamed files on this file system (or an old kernel): a named one.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tempName = temporaryName(target);
            fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return errno;
        }
        if (fd < 0)
            return EEXIST;
    }

    int error = 0;
    if (old) {
        // The new file is ours; it takes the old one's owner where we may give it,
        // and its mode (after the owner, which clears set-id bits).
        struct stat made = {};
        if (::fstat(fd, &made) != 0 ||
            ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0))
            error = errno;
        if (error == 0 && ::fchmod(fd, old->st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0)
        error = writeAll(fd, bytes.data(), bytes.size(), 0);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0 && made && ::fstat(fd, made) != 0)
        error = errno;

    if (unnamed && error == 0) {
        if (!old) {
            // A new file gets its final name at once.
            error = linkUnnamed(fd, target);
            error = closeChecked(fd, error);
            if (error == 0)
                syncFolderOf(target);
            return error;
        }
        // A name of its own for the moment of the rename, the only moment a kill can leave one.
        do {
            tempName = temporaryName(target);
            error = linkUnnamed(fd, tempName);
        } while (error == EEXIST);
    }
    error = closeChecked(fd, error);
    if (error == 0 && tempName.isEmpty())
        return EIO;
    if (error == 0) {
        if (old) {
            // The last look before the rename; a save that another program makes after it is
            // found by exchanging the files rather than renaming over, where the file system can.
            const struct stat &seen = expected ? *expected : *old;
            if (!stillAsSeen(target, seen))
                error = kChangedMeanwhile;
            else
                error = putInPlace(tempName, target, seen);
        } else if (::link(tempName.constData(), target.constData()) == 0) {
            ::unlink(tempName.constData());
        } else {
            // A file system without hard links: put it there all the same.
            error = errno;
            if ((error == EPERM || error == EOPNOTSUPP) && ::rename(tempName.constData(), target.constData()) == 0)
                error = 0;
        }
    }
    if (error != 0 && !tempName.isEmpty())
        ::unlink(tempName.constData());
    if (error == 0)
        syncFolderOf(target);
    return error;
}

// Opens the file at target to write into it (access: O_RDWR or O_WRONLY), and gives its state in st.
// Only a regular file is taken, and, given seen, only one still in that state (kChangedMeanwhile
// otherwise). Returns 0 with fd open, or the error with nothing left open.
int openInPlace(const QByteArray &target, int access, int &fd, struct stat &st, const struct stat *seen = nullptr)
{
    fd = ::open(target.constData(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EISDIR;
    else if (seen && !sameState(st, *seen))
        error = kChangedMeanwhile;
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

// The existing file takes the bytes itself: its mode, owner and links stay as
// they are. Only what changes is written, and the file is grown to its new
// length before anything is overwritten, so that a full disk leaves it as it was.
int rewriteInPlace(const QByteArray &target, QByteArrayView bytes)
{
    int fd = -1;
    struct stat st = {};
    if (const int error = openInPlace(target, O_RDWR, fd, st))
        return error;
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(bytes.size());

    // The part at the start that stays the same.
    off_t same = 0;
    char block[16384];
    while (same < oldSize && same < newSize) {
        const ssize_t got = ::pread(fd, block, sizeof block, same);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const off_t limit = std::min<off_t>(got, newSize - same);
        off_t i = 0;
        while (i < limit && block[i] == bytes[same + i])
            ++i;
        same += i;
        if (i < limit)
            break;
    }

    if (newSize > oldSize) {
        if (const int error = ::posix_fallocate(fd, oldSize, newSize - oldSize); error != 0) {
            if (::ftruncate(fd, oldSize) != 0) {
                // The length could not be put back; the content is unchanged all the same.
            }
            return closeChecked(fd, error);
        }
    }
    int error = writeAll(fd, bytes.data() + same, bytes.size() - qsizetype(same), same);
    if (error == 0 && newSize < oldSize && ::ftruncate(fd, newSize) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    return closeChecked(fd, error);
}

// An empty file takes the bytes itself rather than being replaced. An editor that saves in place
// and is held up between emptying the file and writing it (for longer than justEmptied allows) then
// writes its save over ours, into the file that is still at target; put aside by a rename, that file
// would take the save out of sight. A kill in the middle loses nothing: there was nothing to lose.
int fillEmpty(const QByteArray &target, QByteArrayView bytes, const struct stat &seen)
{
    int fd = -1;
    struct stat st = {};
    if (const int error = openInPlace(target, O_WRONLY, fd, st, &seen))
        return error;
    int error = writeAll(fd, bytes.data(), bytes.size(), 0);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    return closeChecked(fd, error);
}

// Writes the patches in their order, each on disk before the next.
int patchInPlace(const QByteArray &target, const QList<Contents::Patch> &patches)
{
    int fd = -1;
    struct stat st = {};
    if (const int error = openInPlace(target, O_RDWR, fd, st))
        return error;
    int error = 0;
    for (const Contents::Patch &patch : patches) {
        error = writeAll(fd, patch.bytes.constData(), patch.bytes.size(), off_t(patch.offset));
        if (error == 0 && ::fdatasync(fd) != 0)
            error = errno;
        if (error != 0)
            break;
    }
    return closeChecked(fd, error);
}

// Waits for the lock on fd until deadline. A file system without flock goes unlocked.
// Another writer that keeps writing is no hung one: each write it finishes (the file
// replaced, or changed in place) starts the wait afresh, so that only a holder that
// does nothing for the whole wait makes us give up. kReplaced: the file we hold was
// put aside by a finished write; the new one is the file now.
constexpr int kReplaced = -1;

int lock(int fd, QDeadlineTimer &deadline)
{
    struct stat seen = {};
    if (::fstat(fd, &seen) != 0)
        return errno;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return 0;
        struct stat now = {};
        if (::fstat(fd, &now) != 0)
            return errno;
        if (now.st_nlink == 0) {
            deadline = QDeadlineTimer(kLockWaitMs);
            return kReplaced;
        }
        if (!sameTime(now.st_ctim, seen.st_ctim)) {
            seen = now;
            deadline = QDeadlineTimer(kLockWaitMs);
        }
        if (deadline.hasExpired())
            return ETIMEDOUT;
        ::usleep(2000);
    }
}

// An empty file written in the last moment is most likely an editor's save under way: it empties
// the file and then writes it, and may be held up in between for a while on a busy machine. A
// change made from that read would put a file without the catalogue in place of the save.
bool justEmptied(const struct stat &st)
{
    constexpr qint64 kSettleNs = 300'000'000;
    struct timespec now = {};
    if (st.st_size != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const qint64 age = (qint64(now.tv_sec) - qint64(st.st_mtim.tv_sec)) * 1'000'000'000 +
                       (qint64(now.tv_nsec) - qint64(st.st_mtim.tv_nsec));
    return age >= 0 && age < kSettleNs;
}

// Reads the whole file into content, and in seen the state it was read in. A read that another
// program's write crossed (fewer or more bytes than the size said, or the file changed while it was
// read: an editor that empties a file and then writes it) is never taken: it is read again, until
// a read sees the file standing still, and not just emptied, or the deadline passes (EAGAIN then).
int readAll(int fd, QByteArray &content, struct stat &seen, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (::fstat(fd, &seen) != 0)
            return errno;
        content.resize(qsizetype(seen.st_size) + 1); // one more: a file that grew shows
        qsizetype got = 0;
        int error = 0;
        while (got < content.size()) {
            const ssize_t n = ::pread(fd, content.data() + got, size_t(content.size() - got), off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (error != 0)
            return error;
        struct stat after = {};
        if (::fstat(fd, &after) != 0)
            return errno;
        if (got == qsizetype(seen.st_size) && sameState(after, seen) && !justEmptied(after)) {
            content.truncate(got);
            return 0;
        }
        if (deadline.hasExpired())
            return EAGAIN;
        ::usleep(1000);
    }
}

int updateTarget(const QByteArray &target, const Change &change, bool readCurrent)
{
    QDeadlineTimer deadline(kLockWaitMs);
    for (;;) {
        int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && errno == EACCES && !readCurrent)
            fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); // a file we may only write
        if (fd < 0) {
            if (errno != ENOENT)
                return errno == ENXIO ? EINVAL : errno; // ENXIO: a FIFO nobody reads
            // No file yet: it is made whole, and only where no other writer has made one meanwhile.
            const int error = replace(target, change(nullptr).bytes, nullptr);
            if (error == EEXIST && !deadline.hasExpired())
                continue;
            return error;
        }
        struct stat st = {};
        if (::fstat(fd, &st) != 0)
            return closeChecked(fd, errno);
        if (!S_ISREG(st.st_mode))
            return closeChecked(fd, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (isReadOnly(target, st))
            return closeChecked(fd, kReadOnlyFile);
        const int locked = lock(fd, deadline);
        if (locked == kReplaced) {
            ::close(fd);
            continue;
        }
        if (locked != 0)
            return closeChecked(fd, locked);
        // The writer we waited for may have put a new file in its place; that one is the file now.
        struct stat now = {};
        if (::stat(target.constData(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
            ::close(fd);
            deadline = QDeadlineTimer(kLockWaitMs);
            continue;
        }
        removeStaleTemporaries(target);
        QByteArray current;
        if (readCurrent) {
            if (const int error = readAll(fd, current, st, deadline))
                return closeChecked(fd, error);
        } else if (::fstat(fd, &st) != 0) {
            return closeChecked(fd, errno);
        }
        // The state the file at target must still be in when ours is put there.
        struct stat expected = st;
        for (;;) {
            const Contents contents = change(readCurrent ? &current : nullptr);
            if (st.st_size == 0) {
                const int error = fillEmpty(target, contents.bytes, st);
                if (error == kChangedMeanwhile)
                    break;
                return closeChecked(fd, error);
            }
            struct stat made = {};
            int error = replace(target, contents.bytes, &st, &expected, &made);
            if (error == kChangedMeanwhile)
                break; // another program saved the file after we read it: our change is made again on its save
            // A folder we may not add to, or a file we may not give its owner back: the
            // file we may write takes the bytes itself, if it is still the one we read.
            if (error == EACCES || error == EPERM) {
                struct stat before = {};
                if (::fstat(fd, &before) == 0 && !sameState(before, st))
                    break;
                const QList<Contents::Patch> patches = contents.inPlace ? contents.inPlace() : QList<Contents::Patch>();
                error = patches.isEmpty() ? rewriteInPlace(target, contents.bytes) : patchInPlace(target, patches);
            } else if (error == 0 && readCurrent) {
                // An editor that saves in place (empties the file, then writes it) and had emptied it
                // before we read it writes into the file we have just put aside: its save is in that
                // file, which we still hold, and our change is made again on it.
                struct stat after = {};
                if (::fstat(fd, &after) == 0 && !sameContent(after, st) && !deadline.hasExpired()) {
                    // Ours must still be the file at target, as we wrote it, to be put aside in turn.
                    if (::stat(target.constData(), &expected) != 0 || !sameContent(expected, made))
                        break;
                    if ((error = readAll(fd, current, st, deadline)) == 0)
                        continue;
                }
            }
            return closeChecked(fd, error); // and the lock goes with it
        }
        ::close(fd);
        if (deadline.hasExpired())
            return ETIMEDOUT;
    }
}

} // namespace

bool isReadOnly(const QString &path)
{
    const QByteArray target = targetOf(path);
    struct stat st = {};
    return ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode) && isReadOnly(target, st);
}

ReadResult readRegular(const QString &path, qsizetype maxBytes, QByteArray &bytes, bool followLinks)
{
    bytes.clear();
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : errno == EISDIR ? ReadResult::Folder : ReadResult::Failed;
    struct stat st = {};
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0)
        result = ReadResult::Failed;
    else if (S_ISDIR(st.st_mode))
        result = ReadResult::Folder;
    else if (!S_ISREG(st.st_mode))
        result = ReadResult::NotAFile;
    else if (st.st_size > maxBytes)
        result = ReadResult::TooLarge;
    if (result == ReadResult::Read) {
        bytes.resize(qsizetype(st.st_size) + 1); // one more: a file that grew is seen
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                result = ReadResult::Failed;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
        if (got > maxBytes)
            result = ReadResult::TooLarge;
    }
    ::close(fd);
    if (result != ReadResult::Read)
        bytes.clear();
    return result;
}

int update(const QString &path, const Change &change)
{
    return updateTarget(targetOf(path), change, true);
}

int write(const QString &path, QByteArrayView bytes)
{
    return updateTarget(
        targetOf(path),
        [&](const QByteArray *) {
            return Contents{bytes.toByteArray(), {}};
        },
        false);
}

CommandError writeError(int error, const QString &path)
{
    int number = CommandError::PathFileAccessError;
    QString description = QStringLiteral("路径/文件访问错误");
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case ETIMEDOUT: // another writer held the file: as a sharing violation
        number = CommandError::PermissionDenied;
        description = QStringLiteral("拒绝的权限");
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        number = CommandError::DiskFull;
        description = QStringLiteral("磁盘已满");
        break;
    case ENOENT:
    case ENOTDIR:
        number = CommandError::PathNotFound;
        description = QStringLiteral("路径未找到");
        break;
    default: // kReadOnlyFile among them: opening a read-only file for output
        break;
    }
    return CommandError(number, description, QStringLiteral("无法写入文件：") + path);
}

} // namespace WholeFile
