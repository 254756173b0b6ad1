#pragma once

#include "settings/WholeFile.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A reader and writer of private-profile (INI) files with the rules the
// Windows profile calls follow, working on the file's bytes:
//
// - A file without a byte-order mark is in code page 936. One that starts with
//   a UTF-8 or UTF-16 mark is read in that encoding and written back in it, mark
//   and all (see FileEncoding.h). Sections, keys and values are handed in and
//   out in code page 936 whatever the file's encoding.
// - "[name]" lines open a section; "key=value" lines inside it hold settings.
//   Blanks before a line, around a name and around a value are ignored.
// - Section and key names match without regard to ASCII letter case; the bytes
//   of a two-byte character are compared exactly.
// - Lines end with CR LF, LF or a lone CR. Lines without "=" and lines whose
//   first non-blank is ";" are not settings; they are kept as they are.
// - When a section or key occurs twice, the first one wins, for reads and writes.
// - A value is taken as it stands: quotes are not removed.
//
// Nothing is cached: every call opens, reads and closes the file.
namespace PrivateProfile {

// The search for one key in a file, fed the file's bytes a block at a time,
// from its first byte on. Every block but the last ends with a line-break byte,
// so that it holds whole lines (a CR LF pair may still be split between two
// blocks). The first block tells the file's encoding: a file in UTF-16 is kept
// whole and searched when the value is asked for. It keeps views of the section
// and key it is given (code page 936), which must outlive it.
class KeySearch
{
public:
    KeySearch(QByteArrayView section, QByteArrayView key);
    KeySearch(const KeySearch &) = delete;
    KeySearch &operator=(const KeySearch &) = delete;

    // Looks through the next block. True when the search is over: the key was
    // found, or its section has ended; later blocks need not come.
    bool feed(QByteArrayView block);
    bool isOver() const { return m_over; }
    // The key's value in code page 936 as it stands (not cut), once found; for a
    // file in UTF-16, once every block has been fed.
    const std::optional<QByteArray> &value() const;

private:
    bool feedText(QByteArrayView block);

    QByteArrayView m_section; // as the file's text holds them
    QByteArrayView m_key;
    QByteArray m_convertedSection;
    QByteArray m_convertedKey;
    int m_encoding = -1; // a FileEncoding::Encoding once the first block has come
    bool m_over;
    bool m_inSection = false;
    mutable std::optional<QByteArray> m_value;
    mutable QByteArray m_utf16; // a UTF-16 file, kept until its value is asked for
};

// The value of key in section, or defaultValue when the file, the section or
// the key is absent, handed over as the Windows call does: as a C string that
// ends at a NUL, cut to at most bufferSize - 1 bytes (never in the middle of a
// two-byte character). The default is cut the same way.
QByteArray read(const QString &path, QByteArrayView section, QByteArrayView key, QByteArrayView defaultValue,
                qsizetype bufferSize);

// Sets key=value in section, creating the file, the section and the key as
// needed, and keeping every other line of the file byte for byte. The file is
// written as WholeFile::write() writes: atomically where the folder allows it,
// else in place, keeping its mode and owner either way; a symbolic link is
// written through to its target. Returns false when the file cannot be written
// or has no write permission (also for root), leaving it as it was.
bool write(const QString &path, QByteArrayView section, QByteArrayView key, QByteArrayView value);

// The same, but applied to the bytes of a file in memory (in any of its encodings): the
// rewriting step of write().
QByteArray withValue(const QByteArray &content, QByteArrayView section, QByteArrayView key, QByteArrayView value);

// The writes that write() makes, in this order, when the file (bytes content)
// must be written in place: each leaves a file that reads as either the old or
// the new content, also when it is cut short. None where no such writes exist.
QList<WholeFile::Contents::Patch> inPlaceWrites(const QByteArray &content, QByteArrayView section, QByteArrayView key,
                                                QByteArrayView value);

// The value as read() finds it in a file's bytes already in memory (in any of its encodings),
// in code page 936, not cut, NUL and all; or nothing.
std::optional<QByteArray> find(QByteArrayView content, QByteArrayView section, QByteArrayView key);

} // namespace PrivateProfile
