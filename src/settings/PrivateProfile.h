#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A reader and writer of private-profile (INI) files with the rules the
// Windows profile calls follow, working on the file's bytes (code page 936):
//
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

// The search for one key in a file, fed the file's bytes a block at a time.
// Every block but the last ends with a line-break byte, so that it holds whole
// lines (a CR LF pair may still be split between two blocks). It keeps views of
// the section and key it is given, which must outlive it.
class KeySearch
{
public:
    KeySearch(QByteArrayView section, QByteArrayView key);

    // Looks through the next block. True when the search is over: the key was
    // found, or its section has ended; later blocks need not come.
    bool feed(QByteArrayView block);
    bool isOver() const { return m_over; }
    // The key's value as it stands (not cut), once found.
    const std::optional<QByteArray> &value() const { return m_value; }

private:
    QByteArrayView m_section;
    QByteArrayView m_key;
    bool m_over;
    bool m_inSection = false;
    std::optional<QByteArray> m_value;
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

// The same, but applied to the bytes of a file in memory: the rewriting step of write().
QByteArray withValue(const QByteArray &content, QByteArrayView section, QByteArrayView key,
                     QByteArrayView value);

// The value as read() finds it in bytes already in memory (not cut, NUL and all), or nothing.
std::optional<QByteArray> find(QByteArrayView content, QByteArrayView section, QByteArrayView key);

} // namespace PrivateProfile
