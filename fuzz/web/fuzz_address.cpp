// Any text typed into the address box, through the rule that decides what the
// browser opens. What it opens is a valid address whose scheme is one the box
// allows: http or https with a host, file, or about:blank and no other page of
// the engine's own; a blank text opens about:blank. Typing a web address it
// opened back into the box opens it again, with the same scheme. Nothing crashes.
//
// The first byte picks how the rest is typed: as UTF-8, or as raw UTF-16 (lone
// surrogate halves and all).
#include "web/WebInput.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const QString &typed, const QUrl &url)
{
    std::fprintf(stderr, "fuzz_address: %s: typed \"%s\", opens \"%s\"\n", what, typed.toUtf8().constData(),
                 url.toString(QUrl::FullyEncoded).toUtf8().constData());
    std::abort();
}

// The scheme the box lets through, or an empty text when url is not one it may open.
QString allowedScheme(const QUrl &url)
{
    QString scheme = url.scheme();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return scheme;
    if (scheme == u"file")
        return scheme;
    if (url == QUrl(QStringLiteral("about:blank")))
        return scheme;
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const size_t n = size - 1;
    QString typed;
    if (data[0] % 2 == 0) {
        typed = QString::fromUtf8(rest, qsizetype(n));
    } else {
        std::u16string units(n / 2, u'\0');
        std::memcpy(units.data(), rest, n / 2 * 2);
        typed = QString::fromStdU16String(units);
    }

    const std::optional<QUrl> opened = WebInput::addressToOpen(typed);
    if (typed.trimmed().isEmpty() && opened != QUrl(QStringLiteral("about:blank")))
        fail("a blank text does not open about:blank", typed, opened.value_or(QUrl()));
    if (!opened)
        return 0;
    if (!opened->isValid())
        fail("an invalid address is opened", typed, *opened);
    const QString scheme = allowedScheme(*opened);
    if (scheme.isEmpty())
        fail("an address of a scheme the box does not allow is opened", typed, *opened);

    // A web address the box shows after opening it opens again when Enter is pressed on it.
    if (scheme != u"file") {
        const QString shown = opened->toString(QUrl::FullyEncoded);
        const std::optional<QUrl> again = WebInput::addressToOpen(shown);
        if (!again || again->scheme() != scheme)
            fail("the address opened, typed again, is not opened the same way", typed, *opened);
    }
    return 0;
}
