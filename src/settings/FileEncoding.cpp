/*
 * Works out a sys.ini file's encoding from its byte-order mark and converts between the file's
 * bytes and the byte text that the profile reader and writer work on. Code page 936 and UTF-8
 * bodies are the file's bytes after the mark. UTF-16 bodies go through fromUtf16 and toUtf16,
 * which keep every code unit, so an unchanged body converts back to the same bytes. Names and
 * values arrive in code page 936 and are moved into and out of a UTF-8 body through GbkText.
 */
#include "settings/FileEncoding.h"

#include "common/GbkText.h"

#include <QString>

namespace FileEncoding {

namespace {

bool isUtf16(Encoding encoding)
{
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

char16_t unitAt(QByteArrayView bytes, qsizetype i, bool littleEndian)
{
    // Unit i takes bytes 2i and 2i+1, and little-endian puts the low byte first: bytes FF 00 give
    // 0x00FF when read little-endian and 0xFF00 when read big-endian.
    const auto lo = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 1 : 0)]);
    return char16_t(lo | (hi << 8));
}

void appendUnit(QByteArray &out, char16_t unit, bool littleEndian)
{
    const char lo = char(unit & 0xFF), hi = char(unit >> 8);
    if (littleEndian)
        out.append(lo).append(hi);
    else
        out.append(hi).append(lo);
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6))).append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12))).append(char(0x80 | ((c >> 6) & 0x3F))).append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)))
            .append(char(0x80 | ((c >> 12) & 0x3F)))
            .append(char(0x80 | ((c >> 6) & 0x3F)))
            .append(char(0x80 | (c & 0x3F)));
    }
}

// UTF-16 to UTF-8, an unpaired surrogate written as the three bytes of its code point.
QByteArray fromUtf16(QByteArrayView bytes, bool littleEndian)
{
    const qsizetype units = bytes.size() / 2;
    QByteArray out;
    // The reserve assumes about 1.5 bytes per unit; the array still grows when most characters
    // take three bytes.
    out.reserve(units + units / 2);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unitAt(bytes, i, littleEndian);
        // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const char16_t next = unitAt(bytes, i + 1, littleEndian);
            if (next >= 0xDC00 && next < 0xE000) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // Any other unit, including a lone surrogate or a high one at the very end, becomes a
        // three-byte sequence, which toUtf16 decodes back to the same unit.
        appendUtf8(out, u);
    }
    return out;
}

// The way back; a byte that starts no well-formed sequence becomes U+FFFD.
QByteArray toUtf16(QByteArrayView text, bool littleEndian)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte sets the sequence length; 0 marks a stray continuation byte or a byte from
        // F8 up.
        int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < length; ++k) {
            // A cut-off sequence, or a byte that is not a continuation, sets length to 0. Only the
            // lead byte is then replaced, and the scan goes on at the byte after it.
            if (i + k >= size || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (length == 0 || c > 0x10FFFF) {
            appendUnit(out, 0xFFFD, littleEndian);
            ++i;
            continue;
        }
        // A code point above the BMP is split into a pair: 0x1F600 - 0x10000 = 0xF600 gives D800 +
        // 0x3D = D83D and DC00 + 0x200 = DE00.
        if (c >= 0x10000) {
            appendUnit(out, char16_t(0xD800 + ((c - 0x10000) >> 10)), littleEndian);
            appendUnit(out, char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), littleEndian);
        } else {
            appendUnit(out, char16_t(c), littleEndian);
        }
        i += length;
    }
    return out;
}

} // namespace

Encoding of(QByteArrayView content)
{
    // Only a mark decides: an empty file, or UTF-8 text without a mark, counts as code page 936.
    if (content.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    if (content.startsWith("\xFF\xFE"))
        return Encoding::Utf16Le;
    if (content.startsWith("\xFE\xFF"))
        return Encoding::Utf16Be;
    return Encoding::Cp936;
}

qsizetype markSize(Encoding encoding)
{
    return encoding == Encoding::Cp936 ? 0 : encoding == Encoding::Utf8 ? 3 : 2;
}

qsizetype unitSize(Encoding encoding)
{
    return isUtf16(encoding) ? 2 : 1;
}

QByteArray body(QByteArrayView content, Encoding encoding)
{
    // The min turns content shorter than its mark into an empty text instead of slicing past its
    // end.
    const QByteArrayView text = content.sliced(std::min(markSize(encoding), content.size()));
    if (!isUtf16(encoding))
        return text.toByteArray();
    // fromUtf16 reads size / 2 units, so a last odd byte is left out here and put back by file().
    return fromUtf16(text, encoding == Encoding::Utf16Le);
}

QByteArray file(QByteArrayView body, Encoding encoding, QByteArrayView original)
{
    switch (encoding) {
    case Encoding::Cp936:
        return body.toByteArray();
    case Encoding::Utf8:
        return QByteArray("\xEF\xBB\xBF").append(body);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        // The two-byte mark is copied from original, not written anew, so original must begin with
        // this encoding's mark.
        QByteArray out = original.first(2).toByteArray() + toUtf16(body, encoding == Encoding::Utf16Le);
        if (original.size() % 2 == 1)
            out.append(original.back());
        return out;
    }
    }
    return body.toByteArray();
}

QByteArray piece(QByteArrayView text, Encoding encoding)
{
    // Unlike file(), this adds no mark, so it suits a patch written into the middle of a file.
    return isUtf16(encoding) ? toUtf16(text, encoding == Encoding::Utf16Le) : text.toByteArray();
}

qsizetype sizeIn(QByteArrayView body, Encoding encoding)
{
    if (!isUtf16(encoding))
        return body.size();
    qsizetype units = 0;
    // Every byte that is not a continuation starts a character, and a four-byte lead (F0 to F7)
    // needs a surrogate pair: "a€😀" is 1 + 3 + 4 bytes, giving 1 + 1 + 2 units, or 8 bytes.
    for (const char c : body) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += (b & 0xF8) == 0xF0 ? 2 : 1;
    }
    return units * 2;
}

QByteArray fromCp936(QByteArrayView text, Encoding encoding)
{
    if (encoding == Encoding::Cp936)
        return text.toByteArray();
    // For UTF-8 and for UTF-16 alike the body is UTF-8 text, so the code page 936 bytes are
    // decoded and re-encoded as UTF-8.
    return GbkText::decode(text).toUtf8();
}

QByteArray toCp936(QByteArrayView text, Encoding encoding)
{
    if (encoding == Encoding::Cp936)
        return text.toByteArray();
    return GbkText::encode(QString::fromUtf8(text));
}

} // namespace FileEncoding
