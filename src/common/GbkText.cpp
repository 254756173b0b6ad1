#include "common/GbkText.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace GbkText {

namespace {

// One conversion descriptor per direction and thread; opening one costs far
// more than a conversion of a short key, and start-up converts hundreds.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        // iconv_open reports failure as (iconv_t)-1, the one integer turned into a pointer here.
        if (m_cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
            throw std::runtime_error("iconv cannot convert between code page 936 and Unicode");
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    iconv_t get()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset shift state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray encode(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();

    thread_local Converter converter("CP936", "UTF-32LE");
    iconv_t cd = converter.get();

    const QList<uint> ucs4 = text.toUcs4();
    QByteArray out;
    out.resize(ucs4.size() * 2 + 4);
    char *in = reinterpret_cast<char *>(const_cast<uint *>(ucs4.constData()));
    size_t inLeft = static_cast<size_t>(ucs4.size()) * 4;
    char *dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Not in the code page: one "?" in its place, then carry on.
            if (outLeft == 0)
                break; // cannot happen: two bytes per character were reserved
            *dst++ = '?';
            --outLeft;
            in += 4;
            inLeft -= 4;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            break; // E2BIG cannot happen with two bytes reserved per character
        }
    }
    out.truncate(dst - out.data());
    return out;
}

QString decode(QByteArrayView bytes)
{
    bool ascii = true;
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);

    thread_local Converter converter("UTF-16LE", "CP936");
    iconv_t cd = converter.get();

    QString out;
    out.resize(bytes.size() + 1);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = static_cast<size_t>(out.size()) * 2;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        if ((errno == EILSEQ || errno == EINVAL) && outLeft >= 2) {
            // A broken or cut-off sequence: U+FFFD for its first byte, resume after it.
            const char16_t replacement = u'\xFFFD';
            memcpy(dst, &replacement, 2);
            dst += 2;
            outLeft -= 2;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            break;
        }
    }
    out.truncate((dst - reinterpret_cast<char *>(out.data())) / 2);
    return out;
}

qsizetype safeCut(QByteArrayView bytes, qsizetype limit)
{
    if (bytes.size() <= limit)
        return bytes.size();
    qsizetype i = 0;
    while (i < limit) {
        const qsizetype step = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

} // namespace GbkText
