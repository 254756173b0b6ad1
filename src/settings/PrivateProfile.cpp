#include "settings/PrivateProfile.h"

#include "common/GbkText.h"
#include "settings/FileEncoding.h"
#include "settings/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateProfile {

namespace {

struct Line
{
    qsizetype begin = 0; // first byte of the line
    qsizetype end = 0;   // one past its last byte, line break excluded
    qsizetype next = 0;  // first byte of the following line
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Case-blind for ASCII letters only. In code page 936 the two bytes of a character must match
// exactly, since a trail byte may look like an ASCII letter; in UTF-8 no byte of a character does.
bool sameName(QByteArrayView a, QByteArrayView b, bool gbk)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto byte = static_cast<unsigned char>(a[i]);
        if (gbk && GbkText::isLeadByte(byte) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    const QByteArrayView t = trimmed(line);
    if (t.isEmpty() || t[0] != '[')
        return std::nullopt;
    qsizetype close = t.indexOf(']');
    if (close < 0)
        close = t.size();
    return trimmed(t.sliced(1, close - 1));
}

struct Location
{
    bool sectionFound = false;
    std::optional<Line> header;    // the section's header line, when found
    std::optional<Line> key;       // the key's line, when found
    std::optional<Line> lastEntry; // last non-blank line of the section (its header at least)
};

// When line holds "key = value" for this key, the position of its "=", else -1. Most lines of a
// catalogue differ from the key in their first bytes, so the check usually ends at once.
qsizetype keyLineFor(QByteArrayView line, QByteArrayView key, bool gbk)
{
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size && isBlank(line[i]))
        ++i;
    if (size - i < key.size() || !sameName(line.sliced(i, key.size()), key, gbk))
        return -1;
    i += key.size();
    while (i < size && isBlank(line[i]))
        ++i;
    return (i < size && line[i] == '=') ? i : -1;
}

qsizetype lineEndFrom(QByteArrayView content, qsizetype pos)
{
    while (pos < content.size() && content[pos] != '\n' && content[pos] != '\r')
        ++pos;
    return pos;
}

// The line that holds the byte at pos, with its break: CR LF, LF or a lone CR.
Line lineAt(QByteArrayView content, qsizetype pos)
{
    Line line;
    line.begin = pos;
    while (line.begin > 0 && content[line.begin - 1] != '\n' && content[line.begin - 1] != '\r')
        --line.begin;
    line.end = lineEndFrom(content, pos);
    line.next = line.end;
    if (line.next < content.size())
        line.next +=
            (content[line.next] == '\r' && line.next + 1 < content.size() && content[line.next + 1] == '\n') ? 2 : 1;
    return line;
}

// True when only blanks stand between the start of its line and pos.
bool atLineStart(QByteArrayView content, qsizetype pos)
{
    while (pos > 0 && isBlank(content[pos - 1]))
        --pos;
    return pos == 0 || content[pos - 1] == '\n' || content[pos - 1] == '\r';
}

// The first position in [from, to) where byte c opens a line, or -1.
qsizetype nextLineOpening(QByteArrayView content, qsizetype from, qsizetype to, char c)
{
    const char *base = content.data();
    for (qsizetype pos = from; pos < to; ++pos) {
        const void *hit = std::memchr(base + pos, c, size_t(to - pos));
        if (!hit)
            return -1;
        pos = static_cast<const char *>(hit) - base;
        if (atLineStart(content, pos))
            return pos;
    }
    return -1;
}

char otherCase(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - ('a' - 'A'));
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + ('a' - 'A'));
    return c;
}

enum class Scan { BlockEnds, Found, SectionEnds };

// Looks for the line that holds key, from bodyBegin up to the next section.
// Start-up asks for hundreds of keys in a row, each time reading the whole
// catalogue anew, so this looks at 16 bytes at a time for the first bytes of
// lines that are of interest: the key's first byte in either case, a blank, or
// the "[" of the next section. Only those lines are looked at closer.
Scan findKeyLine(QByteArrayView content, qsizetype bodyBegin, QByteArrayView key, bool gbk, Line &found)
{
    const char *base = content.data();
    const qsizetype size = content.size();
    const char a = key[0];
    const char b = otherCase(a);
    // pos opens a line; look at it closer.
    auto look = [&](qsizetype pos) {
        qsizetype first = pos;
        while (first < size && isBlank(base[first]))
            ++first;
        if (first >= size)
            return Scan::BlockEnds;
        const char c = base[first];
        if (c == '[')
            return Scan::SectionEnds;
        if (c != a && c != b)
            return Scan::BlockEnds;
        // keyLineFor stops at the first byte that differs, so a line break ends it too.
        if (keyLineFor(content.sliced(first), key, gbk) < 0)
            return Scan::BlockEnds;
        found = lineAt(content, pos);
        return Scan::Found;
    };
    auto opens = [&](char c) { return c == a || c == b || c == '[' || isBlank(c); };

    if (bodyBegin >= size)
        return Scan::BlockEnds;
    if (const Scan s = look(bodyBegin); s != Scan::BlockEnds)
        return s;
    // i runs over the bytes that follow a line-break byte: the lines' first bytes.
    // (After the CR of a CR LF pair comes the LF, which is of no interest.)
    qsizetype i = bodyBegin + 1;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i keyA = _mm_set1_epi8(a), keyB = _mm_set1_epi8(b), open = _mm_set1_epi8('[');
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    for (; i + 16 <= size; i += 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + i - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + i));
        const unsigned lineStarts =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(before, lf), _mm_cmpeq_epi8(before, cr))));
        if (lineStarts == 0)
            continue; // most of a catalogue's 16-byte stretches lie inside one line
        const __m128i interesting =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, keyA), _mm_cmpeq_epi8(here, keyB)),
                         _mm_or_si128(_mm_cmpeq_epi8(here, open),
                                      _mm_or_si128(_mm_cmpeq_epi8(here, blank), _mm_cmpeq_epi8(here, tab))));
        for (unsigned hits = lineStarts & unsigned(_mm_movemask_epi8(interesting)); hits; hits &= hits - 1) {
            if (const Scan s = look(i + __builtin_ctz(hits)); s != Scan::BlockEnds)
                return s;
        }
    }
#endif
    for (; i < size; ++i) {
        if ((base[i - 1] == '\n' || base[i - 1] == '\r') && opens(base[i])) {
            if (const Scan s = look(i); s != Scan::BlockEnds)
                return s;
        }
    }
    return Scan::BlockEnds;
}

// The header line of the first section of that name from pos on; sections
// before it do not count. Headers are found by jumping between "[" bytes.
std::optional<Line> findSection(QByteArrayView content, qsizetype pos, QByteArrayView section, bool gbk)
{
    while ((pos = nextLineOpening(content, pos, content.size(), '[')) >= 0) {
        const Line header = lineAt(content, pos);
        const auto name = sectionName(content.sliced(header.begin, header.end - header.begin));
        if (name && sameName(*name, section, gbk))
            return header;
        pos = header.next;
    }
    return std::nullopt;
}

// A name with a line break in it can be on no line, nor can one that makes the line a comment.
bool canBeOnALine(QByteArrayView key)
{
    return !key.isEmpty() && key[0] != ';' && !key.contains('\n') && !key.contains('\r');
}

// Finds the section, the key in it, and where a new key would go.
Location locate(QByteArrayView content, QByteArrayView section, QByteArrayView key, bool gbk)
{
    Location where;
    const qsizetype size = content.size();
    const auto header = findSection(content, 0, section, gbk);
    if (!header)
        return where;
    where.sectionFound = true;
    where.header = header;
    where.lastEntry = header;
    const qsizetype bodyBegin = header->next;
    const QByteArrayView wanted = trimmed(key);
    Line line;
    if (canBeOnALine(wanted) && findKeyLine(content, bodyBegin, wanted, gbk, line) == Scan::Found) {
        where.key = line;
        return where;
    }

    qsizetype bodyEnd = nextLineOpening(content, bodyBegin, size, '[');
    if (bodyEnd < 0)
        bodyEnd = size;
    else
        bodyEnd = lineAt(content, bodyEnd).begin;

    // Not there: the section's last line that is not blank is where a new key goes.
    qsizetype last = bodyEnd - 1;
    while (last >= bodyBegin && (isBlank(content[last]) || content[last] == '\n' || content[last] == '\r'))
        --last;
    if (last >= bodyBegin)
        where.lastEntry = lineAt(content, last);
    return where;
}

QByteArray lineBreakOf(QByteArrayView content)
{
    const qsizetype pos = content.indexOf('\n');
    const qsizetype cr = content.indexOf('\r');
    if (cr >= 0 && (pos < 0 || cr < pos))
        return (cr + 1 < content.size() && content[cr + 1] == '\n') ? QByteArray("\r\n") : QByteArray("\r");
    if (pos >= 0)
        return QByteArray("\n");
    return QByteArray("\r\n");
}

bool hasLineBreakOrNul(QByteArrayView text)
{
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            return true;
    }
    return false;
}

// Opens path for reading: a regular file only. Returns the descriptor and its size, or -1. A FIFO
// or a device is never waited for: opening it does not block, and it is refused.
int openRegular(const QString &path, qsizetype &size)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = qsizetype(st.st_size);
    return fd;
}

// Reads at most size bytes at the start of data; returns how many, or -1.
qsizetype readSome(int fd, char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size_t(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Where a line break is in data[from, to): the first one, or the last one; -1 for none.
qsizetype firstLineBreak(const char *data, qsizetype from, qsizetype to)
{
    const void *lf = std::memchr(data + from, '\n', size_t(to - from));
    const qsizetype end = lf ? static_cast<const char *>(lf) - data : to;
    const void *cr = std::memchr(data + from, '\r', size_t(end - from));
    return cr ? static_cast<const char *>(cr) - data : lf ? end : -1;
}

qsizetype lastLineBreak(const char *data, qsizetype from, qsizetype to)
{
    const void *lf = ::memrchr(data + from, '\n', size_t(to - from));
    const qsizetype begin = lf ? static_cast<const char *>(lf) - data + 1 : from;
    const void *cr = ::memrchr(data + begin, '\r', size_t(to - begin));
    return cr ? static_cast<const char *>(cr) - data : lf ? begin - 1 : -1;
}

// The start of a line too long to be held whole, kept to what a search can
// look at: its blanks at the start dropped (a reader skips them), every run of
// more than runLimit blanks cut to runLimit (no name holds such a run, and
// the cut value a read hands over is the same), and at most sizeLimit bytes.
// Whether the line is a section's header, or the key's line and with what
// value, shows in that much of it.
class LineStart
{
public:
    LineStart(qsizetype runLimit, qsizetype sizeLimit) : m_runLimit(runLimit), m_sizeLimit(sizeLimit) {}

    bool isFull() const { return m_text.size() >= m_sizeLimit; }
    void add(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            if (isFull())
                return;
            if (isBlank(c)) {
                if (!m_text.isEmpty() && m_blanks.size() < m_runLimit)
                    m_blanks.append(c);
                continue;
            }
            m_text.append(m_blanks).append(c);
            m_blanks.clear();
        }
    }
    // The line as kept, as a block of its own.
    QByteArray line() const { return m_text + m_blanks + '\n'; }

private:
    qsizetype m_runLimit;
    qsizetype m_sizeLimit;
    QByteArray m_text;
    QByteArray m_blanks;
};

// Runs search over the file a block of whole lines at a time, until it is over.
// Start-up does this 540 times on every start, so the file goes through one
// buffer of modest size that stays in the processor's cache, rather than being
// copied or mapped whole each time: on a 20 MB file, mapping it costs more in
// page-table work than the search itself. A line longer than the buffer is
// looked at by its start alone (see LineStart), the rest of it skipped, so that
// the cost stays that of reading the file, whatever the lengths of its lines.
// The value found is right in its first valueBytes bytes (after conversion to
// code page 936); names are at most nameBytes long. False when the file cannot
// be read.
bool searchFile(const QString &path, KeySearch &search, qsizetype valueBytes, qsizetype nameBytes)
{
    if (search.isOver())
        return true; // a key that can be on no line: no need to look
    qsizetype left = 0;
    const int fd = openRegular(path, left);
    if (fd < 0)
        return false;
    constexpr qsizetype kBlock = 256 * 1024;
    QByteArray buffer(std::clamp<qsizetype>(left + 1, 4096, kBlock), Qt::Uninitialized);
    // Room for a value's bytes in any encoding, and for the blanks around names and values.
    const qsizetype runLimit = std::max<qsizetype>(4096, 4 * (valueBytes + nameBytes));
    char *data = buffer.data();
    qsizetype filled = 0;
    qsizetype fresh = 0; // bytes before it hold no line break
    bool ok = true;
    bool first = true;
    bool end = false;
    auto readMore = [&](qsizetype at) {
        const qsizetype got = readSome(fd, data + at, buffer.size() - at);
        if (got < 0)
            return false;
        left -= got;
        // The size it had when opened ends the file, as an empty read does.
        end = got == 0 || left <= 0;
        filled = at + got;
        return true;
    };
    for (;;) {
        if (filled == buffer.size()) {
            // One line fills the buffer: look at its start, skip the rest.
            LineStart start(runLimit, 4 * runLimit);
            start.add(QByteArrayView(data, filled));
            qsizetype lineEnd = -1;
            while (!end && lineEnd < 0) {
                if (!(ok = readMore(0)))
                    break;
                lineEnd = firstLineBreak(data, 0, filled);
                if (!start.isFull())
                    start.add(QByteArrayView(data, lineEnd < 0 ? filled : lineEnd));
            }
            if (!ok || search.feed(start.line()))
                break;
            if (lineEnd < 0) {
                if (end)
                    break;
                lineEnd = filled;
            }
            // What follows the line goes on as usual, its line break first.
            std::memmove(data, data + lineEnd, size_t(filled - lineEnd));
            filled -= lineEnd;
            fresh = 0;
        } else {
            if (!(ok = readMore(filled)))
                break;
        }
        if (first) {
            first = false;
            const auto encoding = FileEncoding::of(QByteArrayView(data, filled));
            if (encoding == FileEncoding::Encoding::Utf16Le || encoding == FileEncoding::Encoding::Utf16Be) {
                // A UTF-16 file is searched whole: its lines are not lines of bytes.
                QByteArray whole = buffer.first(filled);
                while (ok && !end) {
                    filled = 0;
                    ok = readMore(0);
                    whole.append(data, filled);
                }
                search.feed(whole);
                break;
            }
        }
        // Whole lines: up to the last line break among the fresh bytes, or everything at the end of the file.
        qsizetype whole = filled;
        if (!end) {
            const qsizetype lastBreak = lastLineBreak(data, fresh, filled);
            whole = lastBreak < 0 ? 0 : lastBreak + 1;
        }
        if (whole > 0 && search.feed(QByteArrayView(data, whole)))
            break;
        if (end)
            break;
        std::memmove(data, data + whole, size_t(filled - whole));
        filled -= whole;
        fresh = filled;
    }
    ::close(fd);
    return ok;
}

} // namespace

KeySearch::KeySearch(QByteArrayView section, QByteArrayView key)
    : m_section(section), m_key(trimmed(key)), m_over(!canBeOnALine(m_key))
{
}

bool KeySearch::feed(QByteArrayView block)
{
    if (m_over)
        return true;
    using FileEncoding::Encoding;
    if (m_encoding < 0) {
        const Encoding encoding = FileEncoding::of(block);
        m_encoding = int(encoding);
        if (encoding != Encoding::Cp936) {
            m_convertedSection = FileEncoding::fromCp936(m_section, encoding);
            m_convertedKey = FileEncoding::fromCp936(m_key, encoding);
            m_section = m_convertedSection;
            m_key = m_convertedKey;
        }
        if (encoding == Encoding::Utf8)
            block = block.sliced(FileEncoding::markSize(encoding));
    }
    if (Encoding(m_encoding) == Encoding::Utf16Le || Encoding(m_encoding) == Encoding::Utf16Be) {
        m_utf16.append(block);
        return false;
    }
    return feedText(block);
}

const std::optional<QByteArray> &KeySearch::value() const
{
    using FileEncoding::Encoding;
    if (!m_utf16.isEmpty()) {
        const QByteArray text = FileEncoding::body(m_utf16, Encoding(m_encoding));
        m_utf16.clear();
        const_cast<KeySearch *>(this)->feedText(text);
    }
    return m_value;
}

bool KeySearch::feedText(QByteArrayView block)
{
    const bool gbk = m_encoding == int(FileEncoding::Encoding::Cp936);
    qsizetype from = 0;
    if (!m_inSection) {
        const auto header = findSection(block, 0, m_section, gbk);
        if (!header)
            return false;
        m_inSection = true;
        from = header->next;
    }
    Line line;
    switch (findKeyLine(block, from, m_key, gbk, line)) {
    case Scan::BlockEnds:
        return false;
    case Scan::Found: {
        const QByteArrayView text = block.sliced(line.begin, line.end - line.begin);
        m_value = FileEncoding::toCp936(trimmed(text.sliced(keyLineFor(text, m_key, gbk) + 1)),
                                        FileEncoding::Encoding(m_encoding));
        break;
    }
    case Scan::SectionEnds:
        break;
    }
    m_over = true;
    return true;
}

std::optional<QByteArray> find(QByteArrayView content, QByteArrayView section, QByteArrayView key)
{
    KeySearch search(section, key);
    search.feed(content);
    return search.value();
}

QByteArray read(const QString &path, QByteArrayView section, QByteArrayView key, QByteArrayView defaultValue,
                qsizetype bufferSize)
{
    KeySearch search(section, key);
    QByteArrayView result = defaultValue;
    if (searchFile(path, search, bufferSize, section.size() + key.size()) && search.value())
        result = *search.value();
    // The value is handed over as a C string: a NUL in it ends it.
    if (const qsizetype nul = result.indexOf('\0'); nul >= 0)
        result = result.first(nul);
    const qsizetype limit = bufferSize > 0 ? bufferSize - 1 : 0;
    return result.first(GbkText::safeCut(result, limit)).toByteArray();
}

namespace {

// withValue() on a file's text, with names and value as the text holds them.
QByteArray withValueInText(QByteArrayView content, QByteArrayView section, QByteArrayView key, QByteArrayView value,
                           bool gbk)
{
    const QByteArray eol = lineBreakOf(content);
    QByteArray entry = key.toByteArray() + '=' + value.toByteArray();
    const Location where = locate(content, section, key, gbk);

    QByteArray out;
    out.reserve(content.size() + entry.size() + section.size() + 8);
    if (where.key) {
        out.append(content.first(where.key->begin));
        out.append(entry);
        out.append(content.sliced(where.key->end));
    } else if (where.sectionFound) {
        const Line after = *where.lastEntry;
        out.append(content.first(after.next));
        if (after.next == after.end) { // the section's last line ends the file without a line break
            out.append(eol);
            out.append(entry).append(eol);
        } else {
            // The new line ends as the line before it does: the file's first break could be a
            // lone CR that would pair with an LF starting the next line and swallow that line.
            out.append(entry).append(content.sliced(after.end, after.next - after.end));
        }
        out.append(content.sliced(after.next));
    } else {
        out.append(content);
        if (!content.isEmpty() && !content.endsWith('\n') && !content.endsWith('\r'))
            out.append(eol);
        out.append('[').append(section.toByteArray()).append(']').append(eol);
        out.append(entry).append(eol);
    }
    return out;
}

} // namespace

QByteArray withValue(const QByteArray &content, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    using FileEncoding::Encoding;
    const Encoding encoding = FileEncoding::of(content);
    if (encoding == Encoding::Cp936)
        return withValueInText(content, section, key, value, true);
    const QByteArray text =
        withValueInText(FileEncoding::body(content, encoding), FileEncoding::fromCp936(section, encoding),
                        FileEncoding::fromCp936(key, encoding), FileEncoding::fromCp936(value, encoding), false);
    return FileEncoding::file(text, encoding, content);
}

// The file's blank in its text, as many times as a file of that encoding needs to fill size bytes.
namespace {

constexpr qint64 kPageSize = 4096;

QByteArray blanksFor(qsizetype size, FileEncoding::Encoding encoding)
{
    return QByteArray(size / FileEncoding::unitSize(encoding), ' ');
}

} // namespace

// The writes that make content (a whole file) hold key=value in section where
// the file must be written in place, each leaving a file that reads as either
// the old or the new content: a kill between two of them, or during one, never
// leaves a key half written. Empty where no such writes exist (the line must
// grow and another section follows it): the file is then rewritten whole.
//
// - A line that fits in the key's old line takes its place, padded with the
//   blanks a reader trims: one write, the file's length unchanged. The kernel
//   copies a write into the file a page at a time and stops for a kill only
//   between pages, so this is done only where the old line lies in one page.
// - Else the new line goes at the end of the file (where the section runs to
//   the end, or, with its header, where there is no such section yet): its
//   first character last, so that until then it is no key. An old line is then
//   made a comment with one character, then blanked.
QList<WholeFile::Contents::Patch> inPlaceWrites(const QByteArray &content, QByteArrayView section, QByteArrayView key,
                                                QByteArrayView value)
{
    using FileEncoding::Encoding;
    const Encoding encoding = FileEncoding::of(content);
    const bool gbk = encoding == Encoding::Cp936;
    const qsizetype unit = FileEncoding::unitSize(encoding);
    const qsizetype mark = FileEncoding::markSize(encoding);
    if ((content.size() - mark) % unit != 0)
        return {};
    const QByteArray text = FileEncoding::body(content, encoding);
    const QByteArray sectionText = FileEncoding::fromCp936(section, encoding);
    const QByteArray keyText = FileEncoding::fromCp936(key, encoding);
    const QByteArray entry = keyText + '=' + FileEncoding::fromCp936(value, encoding);
    const QByteArray eol = lineBreakOf(text);
    const Location where = locate(text, sectionText, keyText, gbk);
    auto offsetOf = [&](qsizetype pos) { return qint64(mark + FileEncoding::sizeIn(text.first(pos), encoding)); };
    auto inFile = [&](QByteArrayView piece) { return FileEncoding::piece(piece, encoding); };

    QList<WholeFile::Contents::Patch> patches;
    if (where.key) {
        const QByteArrayView old = QByteArrayView(text).sliced(where.key->begin, where.key->end - where.key->begin);
        const qsizetype room = FileEncoding::sizeIn(old, encoding) - FileEncoding::sizeIn(entry, encoding);
        const qint64 at = offsetOf(where.key->begin);
        const qint64 last = at + FileEncoding::sizeIn(old, encoding) - 1;
        if (room >= 0 && at / kPageSize == last / kPageSize)
            return {{at, inFile(entry + blanksFor(room, encoding))}};
    }
    if (where.sectionFound && nextLineOpening(text, where.header->next, text.size(), '[') >= 0)
        return {}; // another section follows: the end of the file is not in this one

    QByteArray before;
    if (!text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r'))
        before.append(eol);
    if (!where.sectionFound)
        before.append('[').append(sectionText).append(']').append(eol);
    const qint64 end = content.size();
    const qint64 entryAt = end + FileEncoding::sizeIn(before, encoding);
    if (!before.isEmpty())
        patches.append({end, inFile(before)});
    const QByteArray line = inFile(entry + eol);
    patches.append({entryAt + unit, line.sliced(unit)});
    patches.append({entryAt, line.first(unit)});
    if (where.key) {
        const qint64 oldAt = offsetOf(where.key->begin);
        const qint64 oldSize = offsetOf(where.key->end) - oldAt;
        patches.append({oldAt, inFile(";")});
        if (oldSize > unit)
            patches.append({oldAt + unit, inFile(blanksFor(oldSize - unit, encoding))});
    }
    return patches;
}

bool write(const QString &path, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    // A line break inside a name or value would smuggle extra lines into the file.
    if (section.isEmpty() || key.isEmpty() || hasLineBreakOrNul(section) || hasLineBreakOrNul(key) ||
        hasLineBreakOrNul(value) || key.contains('=') || key.startsWith('[') || section.contains(']'))
        return false;

    const int error = WholeFile::update(path, [&](const QByteArray *current) {
        const QByteArray content = current ? *current : QByteArray();
        return WholeFile::Contents{withValue(content, section, key, value),
                                   [=] { return inPlaceWrites(content, section, key, value); }};
    });
    return error == 0;
}

} // namespace PrivateProfile
