// The name a server or a link suggests for a download, through the cleaner that
// makes it the name of the file on disk. Whatever comes in, what comes out is a
// plain name: not empty, no folder part (no / or \, not "." or "..", no dot or
// blank at either end), no control character or mark that turns the text's
// direction, whole characters only, short enough for the file system; cleaning
// it again changes nothing; and a file of that name made in a folder lands in
// that folder. The same holds for the name offered when a page is kept, which
// also ends in the extension asked for.
//
// The first byte picks how the rest reaches the cleaner: as UTF-8, as raw UTF-16
// (lone surrogate halves and all), as Latin-1, or percent-encoded as in a
// Content-Disposition header's filename*=UTF-8''... form.
#include "web/WebInput.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const QString &name)
{
    std::fprintf(stderr, "fuzz_download_name: %s: \"%s\"\n", what, name.toUtf8().constData());
    std::abort();
}

bool isDirectionMark(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C ||
           c == 0xFEFF;
}

QDir &folder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        if (!d->isValid())
            fail("no temporary folder", QString());
        return d;
    }();
    static QDir where(dir->path());
    return where;
}

void checkPlain(const QString &name)
{
    if (name.isEmpty())
        fail("empty name", name);
    if (name.contains(u'/') || name.contains(u'\\'))
        fail("a folder separator", name);
    if (name == u"." || name == u"..")
        fail("a folder of its own", name);
    const QChar first = name.front(), last = name.back();
    if (first == u'.' || last == u'.' || first.isSpace() || last.isSpace())
        fail("a dot or blank at an end", name);
    if (first == u':')
        fail("a leading colon, which Qt reads as a resource path", name);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, name[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            fail("half a character", name);
        }
        if (QChar::category(code) == QChar::Other_Control)
            fail("a control character", name);
        if (isDirectionMark(code))
            fail("a direction mark", name);
    }
    if (name.toUtf8().size() > 255)
        fail("longer than a file name may be", name);
    if (WebInput::plainFileName(name) != name)
        fail("cleaning the name again changes it", name);

    // A real file of that name, in the folder and nowhere else.
    // Joined as the file system joins it (QDir::filePath would take a name that starts with ":"
    // for one of Qt's resources).
    const QString path = folder().absolutePath() + u'/' + name;
    if (QFileInfo(path).absolutePath() != folder().absolutePath())
        fail("the file would land outside the folder", name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail("no file can be made with the name", name);
    file.close();
    if (folder().entryList(QDir::Files | QDir::Hidden) != QStringList{name})
        fail("the file made is not the one named", name);
    if (!file.remove())
        fail("the file made cannot be removed", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    QString suggested;
    switch (data[0] % 4) {
    case 0:
        suggested = QString::fromUtf8(rest, n);
        break;
    case 1: {
        std::u16string units(size_t(n / 2), u'\0');
        std::memcpy(units.data(), rest, size_t(n / 2) * 2);
        suggested = QString::fromStdU16String(units);
        break;
    }
    case 2:
        suggested = QString::fromLatin1(rest, n);
        break;
    default:
        suggested = QUrl::fromPercentEncoding(QByteArray(rest, n));
        break;
    }

    checkPlain(WebInput::plainFileName(suggested));

    const QString kept = WebInput::pageFileName(suggested, QStringLiteral(".mhtml"));
    checkPlain(kept);
    if (!kept.endsWith(QStringLiteral(".mhtml")))
        fail("a kept page's name lost its extension", kept);
    return 0;
}
