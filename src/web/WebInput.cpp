#include "web/WebInput.h"

#include <QStringList>

namespace WebInput {

namespace {

// What is left of a name that had nothing usable in it.

// Room under the file system's 255-byte limit for what a download adds while it runs
// (".part", ".2.part", ".download").
constexpr qsizetype kMaxNameBytes = 200;

bool isBlankOrDot(QChar c)
{
    return c == u'.' || c.isSpace();
}

// Characters that change how the rest of a name reads (controls, and the marks that reverse the
// direction of text, with which "gpj.exe" can be made to look like "exe.jpg").
bool isHidden(char32_t c)
{
    if (QChar::category(c) == QChar::Other_Control)
        return true;
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C ||
           c == 0xFEFF;
}

QString withoutHidden(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (!isHidden(code))
                kept.append(text.mid(i, 2));
            ++i;
            continue;
        }
        // A lone half of a pair is no character at all.
        if (!c.isSurrogate() && !isHidden(c.unicode()))
            kept.append(c);
    }
    return kept;
}

QString trimmedOfBlanksAndDots(const QString &name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isBlankOrDot(name.at(begin)))
        ++begin;
    while (end > begin && isBlankOrDot(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

// Cut to the byte limit, keeping a short extension, never through the middle of a character.
QString withinLimit(const QString &name)
{
    if (name.toUtf8().size() <= kMaxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() > 16)
        extension.clear();
    QString stem = extension.isEmpty() ? name : name.left(dot);
    const qsizetype room = kMaxNameBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

} // namespace

std::optional<QUrl> addressToOpen(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return QUrl(QStringLiteral("about:blank"));
    // Read as an address bar reads it: "www.zol.com.cn" and "127.0.0.1:80/a" are web addresses,
    // "/tmp/a.html" is a file.
    const QUrl url = QUrl::fromUserInput(typed);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    if (scheme == QLatin1String("file"))
        return url;
    // The only page of the engine's own that the box opens: its other internal pages (chrome:,
    // about:version ...) include some that end the whole process, and this browser lives in ours.
    if (scheme == QLatin1String("about") && url.path() == QLatin1String("blank"))
        return QUrl(QStringLiteral("about:blank"));
    return std::nullopt;
}

QString plainFileName(const QString &suggested)
{
    // The last part that names something, whichever separator the suggestion used.
    QString name;
    const QStringList segments = withoutHidden(suggested).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = segments.size() - 1; i >= 0 && name.isEmpty(); --i)
        name = trimmedOfBlanksAndDots(segments.at(i));
    name = trimmedOfBlanksAndDots(withinLimit(name));
    // Qt reads a path that starts with ":" as one of its built-in resources, not as a file in
    // the folder the dialog shows.
    // A file dialog reads a leading "~" as a home folder ("~", "~root") and goes there.
    if (name.startsWith(u':') || name.startsWith(u'~'))
        name[0] = u'_';
    return name.isEmpty() ? kFallbackName : name;
}

QString pageFileName(const QString &title, const QString &extension)
{
    // A title is no path: a slash in it is part of the text, so it is replaced rather than cut at.
    QString name = withoutHidden(title);
    name.replace(u'/', u'_').replace(u'\\', u'_');
    name = trimmedOfBlanksAndDots(name);
    return plainFileName((name.isEmpty() ? kFallbackName : name) + extension);
}

} // namespace WebInput
