#pragma once

#include "common/CommandError.h"

#include <QByteArrayView>
#include <QString>

// Writing a whole file of the program's folder so that a failure never loses
// what it held: sys.ini and both exports go through here.
namespace WholeFile {

// What write() returns for a file that isReadOnly() says the program must leave alone.
inline constexpr int kReadOnlyFile = -1;

// True when path (or the file a link at path leads to) is an existing file that
// the program must not change: one without any write permission bit, or one
// this user may not write. Root could write the first kind; the program does not.
bool isReadOnly(const QString &path);

// Makes the file at path hold exactly bytes. A link is written through to its
// target. Where the folder allows it, the bytes go to a new file beside the old
// one, which takes the old file's mode and owner and is renamed over it once it
// is on disk. Where it does not (a shared folder in which the user was handed
// only the file), the existing file is rewritten in place: from the first byte
// that changes, with room for the new length taken first, then flushed to disk.
// Returns 0, an errno value of the failing step, or kReadOnlyFile; no
// descriptor and no temporary file outlive the call.
int write(const QString &path, QByteArrayView bytes);

// The run-time error for a failed write() of the file at path.
CommandError writeError(int error, const QString &path);

} // namespace WholeFile
