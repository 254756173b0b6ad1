// sys.ini in each encoding a file can have: code page 936 with no mark, UTF-8
// with its mark, and UTF-16 (little- and big-endian) with its mark. A random
// file in one of them gets a key written, and then:
// - reading the key back gives the value written;
// - the file keeps its encoding: its mark, an even length for UTF-16, and
//   UTF-8 that was well-formed stays well-formed;
// - every other line is kept byte for byte, line break included; only the
//   key's own line is replaced or, when the key was absent, a line for it
//   (after a header for its section, when that was absent too) is added, and
//   a last line without a line break may gain one.
//
// Input layout: [section length][key length][value length][section][key][value][file...]
// The file's own mark says its encoding. Section, key and value are read as
// UTF-8 and kept to what code page 936 can hold: the program hands them over in
// it. A section length of 0 stands for the one section the program uses.
#include "common/GbkText.h"
#include "settings/PrivateProfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

enum class Encoding { Gbk, Utf8, Utf16Le, Utf16Be };

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_sys_ini: %s\n", what);
    std::abort();
}

QByteArray markOf(Encoding e)
{
    switch (e) {
    case Encoding::Gbk:
        return QByteArray();
    case Encoding::Utf8:
        return QByteArray("\xEF\xBB\xBF");
    case Encoding::Utf16Le:
        return QByteArray("\xFF\xFE");
    case Encoding::Utf16Be:
        return QByteArray("\xFE\xFF");
    }
    return QByteArray();
}

int unitSize(Encoding e)
{
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be ? 2 : 1;
}

char32_t unitAt(const QByteArray &body, qsizetype i, Encoding e)
{
    const auto b = [&](qsizetype k) { return char32_t(static_cast<unsigned char>(body[k])); };
    switch (e) {
    case Encoding::Utf16Le:
        return b(2 * i) | (b(2 * i + 1) << 8);
    case Encoding::Utf16Be:
        return (b(2 * i) << 8) | b(2 * i + 1);
    default:
        return b(i);
    }
}

QString decodeIn(const QByteArray &bytes, Encoding e)
{
    switch (e) {
    case Encoding::Gbk:
        return GbkText::decode(bytes);
    case Encoding::Utf8:
        return QString::fromUtf8(bytes);
    default: {
        QString text;
        for (qsizetype i = 0; i < bytes.size() / 2; ++i)
            text.append(QChar(char16_t(unitAt(bytes, i, e))));
        return text;
    }
    }
}

struct Line
{
    QByteArray text; // the line's bytes, line break excluded
    QByteArray ends; // its line break: CR LF, LF, CR, or nothing for a last line without one
};

// The lines of a file's text (after its mark), split where its encoding has a CR or LF.
QList<Line> linesOf(const QByteArray &body, Encoding e)
{
    const int w = unitSize(e);
    const qsizetype units = body.size() / w;
    QList<Line> lines;
    qsizetype start = 0;
    while (start < units) {
        qsizetype end = start;
        while (end < units && unitAt(body, end, e) != u'\n' && unitAt(body, end, e) != u'\r')
            ++end;
        qsizetype next = end;
        if (next < units && unitAt(body, next, e) == u'\r')
            ++next;
        if (next < units && unitAt(body, next, e) == u'\n' && (next == end || unitAt(body, end, e) == u'\r'))
            ++next;
        lines.append({body.mid(start * w, (end - start) * w), body.mid(end * w, (next - end) * w)});
        start = next;
    }
    return lines;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedOfBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// A "key = value" line for this key: its value, else nothing.
std::optional<QString> valueFor(const Line &line, Encoding e, const QString &key)
{
    const QString text = decodeIn(line.text, e);
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0 || trimmedOfBlanks(text.left(eq)).compare(key, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return trimmedOfBlanks(text.mid(eq + 1));
}

bool isHeaderFor(const Line &line, Encoding e, const QString &section)
{
    const QString text = trimmedOfBlanks(decodeIn(line.text, e));
    return text.startsWith(u'[') && text.endsWith(u']') &&
           trimmedOfBlanks(text.mid(1, text.size() - 2)).compare(section, Qt::CaseInsensitive) == 0;
}

// What the program can hand over: text in code page 936 (anything else became "?").
QString asGbk(const QString &text)
{
    return GbkText::decode(GbkText::encode(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t sectionLen = data[0] % 24, keyLen = data[1] % 16, valueLen = data[2] % 48;
    if (size < 3 + sectionLen + keyLen + valueLen)
        return 0;
    const char *p = reinterpret_cast<const char *>(data) + 3;
    QString section =
        sectionLen == 0 ? QStringLiteral("Message to Display") : asGbk(QString::fromUtf8(p, qsizetype(sectionLen)));
    const QString key = asGbk(QString::fromUtf8(p + sectionLen, qsizetype(keyLen)));
    const QString value = asGbk(QString::fromUtf8(p + sectionLen + keyLen, qsizetype(valueLen)));
    const QByteArray file(p + sectionLen + keyLen + valueLen, qsizetype(size - 3 - sectionLen - keyLen - valueLen));

    // Only what the program writes: the writer refuses the rest, and the reader trims blanks.
    auto breaksLines = [](const QString &s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); };
    if (section.isEmpty() || breaksLines(section) || section.contains(u']') || trimmedOfBlanks(section) != section ||
        key.isEmpty() || breaksLines(key) || key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';') ||
        trimmedOfBlanks(key) != key || breaksLines(value) || trimmedOfBlanks(value) != value)
        return 0;

    Encoding encoding = Encoding::Gbk;
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be})
        if (file.startsWith(markOf(e)))
            encoding = e;
    const QByteArray mark = markOf(encoding);
    const QByteArray body = file.sliced(mark.size());
    if (body.size() % unitSize(encoding) != 0)
        return 0; // half a UTF-16 unit at the end: no text file
    bool wellFormed = true;
    if (encoding == Encoding::Utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(decoder(body));
        wellFormed = !decoder.hasError();
    }

    const QByteArray gbkSection = GbkText::encode(section);
    const QByteArray gbkKey = GbkText::encode(key);
    const QByteArray gbkValue = GbkText::encode(value);
    // The second byte of a two-byte character may be "]", which would end the section's name.
    if (gbkSection.contains(']'))
        return 0;
    const QByteArray updated = PrivateProfile::withValue(file, gbkSection, gbkKey, gbkValue);

    const auto back = PrivateProfile::find(updated, gbkSection, gbkKey);
    if (!back || *back != gbkValue)
        fail("reading the key back does not give the value written");

    if (!updated.startsWith(mark) || (encoding == Encoding::Gbk && updated.startsWith("\xEF\xBB\xBF")))
        fail("the file lost its encoding's mark");
    const QByteArray updatedBody = updated.sliced(mark.size());
    if (updatedBody.size() % unitSize(encoding) != 0)
        fail("a UTF-16 file got an odd number of bytes");
    if (encoding == Encoding::Utf8 && wellFormed) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(decoder(updatedBody));
        if (decoder.hasError())
            fail("a UTF-8 file is no longer UTF-8");
    }

    // Lines the same from the top and from the bottom; a last line without a break may gain one.
    const QList<Line> before = linesOf(body, encoding);
    const QList<Line> after = linesOf(updatedBody, encoding);
    auto same = [&](qsizetype i, qsizetype j) {
        const Line &a = before[i];
        const Line &b = after[j];
        return a.text == b.text && (a.ends == b.ends || (i == before.size() - 1 && a.ends.isEmpty()));
    };
    qsizetype top = 0;
    while (top < before.size() && top < after.size() && same(top, top))
        ++top;
    qsizetype bottom = 0;
    while (bottom < before.size() - top && bottom < after.size() - top &&
           same(before.size() - 1 - bottom, after.size() - 1 - bottom))
        ++bottom;
    const qsizetype removed = before.size() - top - bottom;
    const qsizetype added = after.size() - top - bottom;
    if (removed > 1)
        fail("a line other than the key's was changed or lost");
    if (removed == 1 && !valueFor(before[top], encoding, key))
        fail("a line that is not the key's was replaced");
    if (removed == 0 && added == 0) {
        if (PrivateProfile::find(file, gbkSection, gbkKey) != gbkValue)
            fail("the file was left as it was, without the value");
        return 0; // the key's line already read key=value, exactly as it is written
    }
    if (added < 1 || added > 2 || (removed == 1 && added != 1))
        fail("lines were added beyond the key's and its section's");
    const Line &entry = after[top + added - 1];
    const auto written = valueFor(entry, encoding, key);
    if (!written || *written != value)
        fail("the key's line does not read key=value in the file's encoding");
    if (added == 2 && !isHeaderFor(after[top], encoding, section))
        fail("a line added before the key is not its section's header");
    return 0;
}
