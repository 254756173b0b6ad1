#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The encodings sys.ini may come in. A file that starts with a byte-order mark
// is in that encoding (UTF-8, or UTF-16 of either byte order), as editors save
// it; a file without one is in code page 936, the program's own.
//
// The profile reader and writer work on one byte text per file: the file's
// own bytes for code page 936 and UTF-8, and for UTF-16 a conversion to UTF-8
// that keeps every code unit (an unpaired surrogate too), so that the bytes
// converted back are the file's own wherever nothing was changed.
namespace FileEncoding {

enum class Encoding { Cp936, Utf8, Utf16Le, Utf16Be };

// The encoding that a file's first bytes announce.
Encoding of(QByteArrayView content);
// The length of the mark that announces it (0 for code page 936).
qsizetype markSize(Encoding encoding);
// The bytes one code unit takes in the file: 2 for UTF-16, else 1.
qsizetype unitSize(Encoding encoding);

// A file's text as the reader and writer work on it: the bytes after the mark,
// converted from UTF-16 where the file is in it. A last odd byte of a UTF-16 file
// is not part of it.
QByteArray body(QByteArrayView content, Encoding encoding);
// The file for a body: the mark, the body in the file's encoding, and the odd
// byte that original (a file in the same encoding) ended with, if any.
QByteArray file(QByteArrayView body, Encoding encoding, QByteArrayView original);
// A piece of a body as the file holds it (no mark).
QByteArray piece(QByteArrayView text, Encoding encoding);
// The number of bytes that body takes in the file's encoding, mark excluded.
qsizetype sizeIn(QByteArrayView body, Encoding encoding);

// A section, key or value, given in code page 936, as the body holds it; and a
// value of the body handed back in code page 936, a character it lacks as "?".
QByteArray fromCp936(QByteArrayView text, Encoding encoding);
QByteArray toCp936(QByteArrayView text, Encoding encoding);

} // namespace FileEncoding
