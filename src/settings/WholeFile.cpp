#include "settings/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

// The rename has made the new file part of the folder; getting the folder itself
// to disk is worth a try, and nothing more.
void syncFolderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.first(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The bytes go to a new file beside the target, renamed over it once complete
// and on disk. old is the target's state when it exists.
int replace(const QByteArray &target, QByteArrayView bytes, const struct stat *old)
{
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    int error = 0;
    if (old) {
        // The new file is ours; it takes the old one's owner where we may give it,
        // and its mode (after the owner, which clears set-id bits).
        struct stat made = {};
        if (::fstat(fd, &made) != 0)
            error = errno;
        else if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
                 ::fchown(fd, old->st_uid, old->st_gid) != 0)
            error = errno;
        if (error == 0 && ::fchmod(fd, old->st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0)
        error = writeAll(fd, bytes.data(), bytes.size(), 0);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    error = closeChecked(fd, error);
    if (error == 0 && ::rename(tempName.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(tempName.constData());
    else
        syncFolderOf(target);
    return error;
}

// The existing file takes the bytes itself: its mode, owner and links stay as
// they are. Only what changes is written, and the file is grown to its new
// length before anything is overwritten, so that a full disk leaves it as it was.
int rewriteInPlace(const QByteArray &target, QByteArrayView bytes)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return closeChecked(fd, errno);
    if (!S_ISREG(st.st_mode))
        return closeChecked(fd, EISDIR);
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

} // namespace

bool isReadOnly(const QString &path)
{
    const QByteArray target = targetOf(path);
    struct stat st = {};
    return ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode) && isReadOnly(target, st);
}

int write(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = targetOf(path);
    struct stat old = {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    if (exists && isReadOnly(target, old))
        return kReadOnlyFile;

    const int error = replace(target, bytes, exists ? &old : nullptr);
    // A folder we may not add to, or a file we may not give its owner back: the
    // file we may write takes the bytes itself.
    if (exists && (error == EACCES || error == EPERM))
        return rewriteInPlace(target, bytes);
    return error;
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
    return CommandError(number, description, QString(), QStringLiteral("无法写入文件：") + path);
}

} // namespace WholeFile
