#pragma once

#include "common/CommandError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>

// Writing a whole file of the program's folder so that a failure never loses
// what it held: sys.ini and both exports go through here.
namespace WholeFile {

// What write() returns for a file that isReadOnly() says the program must leave alone.
inline constexpr int kReadOnlyFile = -1;

// True when path (or the file a link at path leads to) is an existing file that
// the program must not change: one without any write permission bit, or one
// this user may not write. Root could write the first kind; the program does not.
bool isReadOnly(const QString &path);

// How long a write waits for another writer of the same file (another copy of
// the program, say) to finish before it gives up.
inline constexpr int kLockWaitMs = 3000;

// What a change makes of a file: its new bytes, and optionally a way to get
// there by writing into the file itself, for a folder that takes no new file.
struct Contents
{
    QByteArray bytes;
    // Writes into the file as it is, in this order, each leaving a file that a
    // reader takes as either the old or the new content; asked for only when
    // the file must be written in place. None: no such way.
    struct Patch
    {
        qint64 offset;
        QByteArray bytes;
    };
    std::function<QList<Patch>()> inPlace;
};

// Reads the file at path and writes what change makes of it (current is null
// when there is no file), all under an advisory lock (flock) on the file, so
// that two writers never lose each other's change. Readers take no lock: a
// reader sees the old file or the new one. A link is written through to its
// target.
//
// Where the folder allows it, the bytes go to a new, unnamed file in the same
// folder (O_TMPFILE) that takes the old file's mode and owner and is named and
// renamed over the old one once it is on disk; where the folder's file system
// has no unnamed files, to a named temporary instead. Temporaries that a killed
// write left behind are removed by the next write of the same file. Where the
// folder takes no new file (a shared folder in which the user was handed only
// the file), the existing file is written in place: by the patches where there
// are some, else from the first byte that changes, with room for the new length
// taken first, then flushed to disk. An empty file is written in place too: an
// editor that empties a file and then writes it, held up in between, writes its
// save over ours in the file it holds, which is still the file at path.
//
// What a kill (or a crash) at any moment can leave, by path:
// - replaced through an unnamed file: the file is the old one or the new one.
//   Only between naming the new file and renaming it (two system calls in a
//   row) does a kill leave it under a temporary name, which the next write of
//   the file removes.
// - replaced through a named temporary (no unnamed files on that file
//   system): the file is old or new; the temporary stays until the next write
//   of the file (for a file that did not exist yet, until the one after it).
// - a file made where there was none: no file, or the whole new one.
// - an empty file, written in place: empty, or the start of the new content.
// - in place, by patches: the file reads as old or new at every moment; a
//   line added at the end may be left with its first character missing (a
//   zero byte), which no reader takes for a key, and stays as such.
// - in place without patches (a line that grows, with another section after
//   it): from the first changed byte on the file may hold part old, part new.
// The lock goes with the process that held it.
//
// Returns 0, an errno value of the failing step (ETIMEDOUT when the holder of
// the lock wrote nothing for kLockWaitMs), or kReadOnlyFile; no descriptor and no temporary
// file outlive the call.
using Change = std::function<Contents(const QByteArray *current)>;
int update(const QString &path, const Change &change);

// What reading a file the user or another program handed us came to.
enum class ReadResult { Read, Missing, Folder, NotAFile, TooLarge, Failed };

// Reads the whole of the regular file at path, of at most maxBytes, into bytes. A FIFO, a device or
// a socket is never waited on (it is opened without blocking, and refused); with followLinks false
// a link at path is refused too. Only this process's reads: no lock is taken.
ReadResult readRegular(const QString &path, qsizetype maxBytes, QByteArray &bytes, bool followLinks = true);

// Makes the file at path hold exactly bytes, as update() writes.
int write(const QString &path, QByteArrayView bytes);

// The run-time error for a failed write() of the file at path.
CommandError writeError(int error, const QString &path);

} // namespace WholeFile
