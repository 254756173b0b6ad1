// Skin files (.skn)
// =================
//
// A skin is a UTF-8 text file of at most 256 KiB (a byte-order mark is allowed,
// a NUL byte is not). Lines end with LF, CR LF or CR. Each line is one of:
//
//   (blank)                      ignored
//   # comment   or   ; comment   ignored (first non-blank character)
//   [section]                    the section the following keys belong to
//   key = value                  one setting; blanks around key and value ignored
//
// Section and key names are case-blind; each key may be given once. Every key is
// optional except skin.name; whatever a skin leaves out keeps the plain look.
// A file with any error (unknown section or key, bad value, a key given twice, a
// key outside a section, a missing skin.name) is rejected whole.
//
// Value kinds:
//   colour  #rgb or #rrggbb
//   paint   a colour, or gradient(#top, ..., #bottom) with 2 to 8 colours,
//           spread evenly from the top of the widget to its bottom
//   pixels  a whole number 0 .. 32
//   points  a font size 6 .. 36, decimals allowed ("9.75")
//   flag    yes / no (also true / false, on / off, 1 / 0)
//   text    1 .. 64 characters, no control characters and none of " \ ; { }
//
// Sections and keys:
//   [skin]       name (text), author (text)
//   [window]     background (paint), text (colour: also of labels straight on the window)
//   [frame]      background (paint), border (colour), title (colour),
//                title-background (paint), radius (pixels)
//   [label]      text (colour, in frames), background (paint), font (text: a font family),
//                size (points), bold (flag), italic (flag)
//   [button]     background, hover, pressed (paint), text, border (colour), radius (pixels)
//   [edit]       background (paint), text, border, focus, selection,
//                selection-text (colour), radius (pixels)
//                (one-line text boxes and drop-down lists)
//   [list]       background, text, selection, selection-text (colour)
//                (the opened list of a drop-down list)
//   [menu]       background (paint: the menu bar), text, selection, selection-text,
//                popup, popup-text, border (colour)
//
// A hue turns every colour of the skin; numbers, fonts and flags stay as written.

#include "appearance/SkinFile.h"

#include <QStringDecoder>
#include <array>
#include <cmath>

namespace SkinFile {

namespace {

enum class Kind { Text, Colour, Paint, Pixels, Points, Flag };

struct Setting
{
    const char *section = nullptr;
    const char *key = nullptr;
    Kind kind = Kind::Text;
    QString Look::*text = nullptr;
    QColor Look::*colour = nullptr;
    Paint Look::*paint = nullptr;
    int Look::*integer = nullptr;
    double Look::*number = nullptr;
};

constexpr Setting text(const char *s, const char *k, QString Look::*m)
{
    return {s, k, Kind::Text, m, nullptr, nullptr, nullptr, nullptr};
}
constexpr Setting colour(const char *s, const char *k, QColor Look::*m)
{
    return {s, k, Kind::Colour, nullptr, m, nullptr, nullptr, nullptr};
}
constexpr Setting paint(const char *s, const char *k, Paint Look::*m)
{
    return {s, k, Kind::Paint, nullptr, nullptr, m, nullptr, nullptr};
}
constexpr Setting pixels(const char *s, const char *k, int Look::*m)
{
    return {s, k, Kind::Pixels, nullptr, nullptr, nullptr, m, nullptr};
}
constexpr Setting flag(const char *s, const char *k, int Look::*m)
{
    return {s, k, Kind::Flag, nullptr, nullptr, nullptr, m, nullptr};
}
constexpr Setting points(const char *s, const char *k, double Look::*m)
{
    return {s, k, Kind::Points, nullptr, nullptr, nullptr, nullptr, m};
}

const std::array kSettings = {
    text("skin", "name", &Look::name),
    text("skin", "author", &Look::author),
    paint("window", "background", &Look::windowBackground),
    colour("window", "text", &Look::windowText),
    paint("frame", "background", &Look::frameBackground),
    colour("frame", "border", &Look::frameBorder),
    colour("frame", "title", &Look::frameTitle),
    paint("frame", "title-background", &Look::frameTitleBackground),
    pixels("frame", "radius", &Look::frameRadius),
    colour("label", "text", &Look::labelText),
    paint("label", "background", &Look::labelBackground),
    text("label", "font", &Look::labelFont),
    points("label", "size", &Look::labelSize),
    flag("label", "bold", &Look::labelBold),
    flag("label", "italic", &Look::labelItalic),
    paint("button", "background", &Look::buttonBackground),
    paint("button", "hover", &Look::buttonHover),
    paint("button", "pressed", &Look::buttonPressed),
    colour("button", "text", &Look::buttonText),
    colour("button", "border", &Look::buttonBorder),
    pixels("button", "radius", &Look::buttonRadius),
    paint("edit", "background", &Look::editBackground),
    colour("edit", "text", &Look::editText),
    colour("edit", "border", &Look::editBorder),
    colour("edit", "focus", &Look::editFocus),
    colour("edit", "selection", &Look::editSelection),
    colour("edit", "selection-text", &Look::editSelectionText),
    pixels("edit", "radius", &Look::editRadius),
    colour("list", "background", &Look::listBackground),
    colour("list", "text", &Look::listText),
    colour("list", "selection", &Look::listSelection),
    colour("list", "selection-text", &Look::listSelectionText),
    paint("menu", "background", &Look::menuBackground),
    colour("menu", "text", &Look::menuText),
    colour("menu", "selection", &Look::menuSelection),
    colour("menu", "selection-text", &Look::menuSelectionText),
    colour("menu", "popup", &Look::menuPopup),
    colour("menu", "popup-text", &Look::menuPopupText),
    colour("menu", "border", &Look::menuBorder),
};

constexpr int kMaxErrors = 32;
constexpr qsizetype kMaxText = 64;
constexpr qsizetype kMaxStops = 8;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

std::optional<QColor> readColour(QStringView s)
{
    if (s.size() != 4 && s.size() != 7)
        return std::nullopt;
    if (s[0] != u'#')
        return std::nullopt;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    QColor result = QColor::fromString(s);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<Paint> readPaint(QStringView s)
{
    if (auto c = readColour(s))
        return Paint{{*c}};
    constexpr QStringView head = u"gradient(";
    if (!s.startsWith(head, Qt::CaseInsensitive) || !s.endsWith(u')'))
        return std::nullopt;
    const QStringView inner = s.mid(head.size(), s.size() - head.size() - 1);
    Paint paint;
    for (QStringView part : inner.split(u',')) {
        auto c = readColour(trimmed(part));
        if (!c || paint.stops.size() == kMaxStops)
            return std::nullopt;
        paint.stops.append(*c);
    }
    if (paint.stops.size() < 2)
        return std::nullopt;
    return paint;
}

std::optional<int> readWhole(QStringView s, int low, int high)
{
    if (s.isEmpty() || s.size() > 3)
        return std::nullopt;
    int value = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<double> readPoints(QStringView s)
{
    // digits, optionally "." and up to two more digits
    const qsizetype dot = s.indexOf(u'.');
    const QStringView whole = dot < 0 ? s : s.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : s.mid(dot + 1);
    if (dot >= 0 && (fraction.isEmpty() || fraction.size() > 2))
        return std::nullopt;
    auto w = readWhole(whole, 0, 999);
    if (!w)
        return std::nullopt;
    auto f = fraction.isEmpty() ? std::optional<int>(0) : readWhole(fraction, 0, 99);
    if (!f)
        return std::nullopt;
    const double value = *w + *f / (fraction.size() == 1 ? 10.0 : 100.0);
    if (value < 6 || value > 36)
        return std::nullopt;
    return value;
}

std::optional<int> readFlag(QStringView s)
{
    for (QStringView yes : {u"yes", u"true", u"on", u"1"})
        if (s.compare(yes, Qt::CaseInsensitive) == 0)
            return 1;
    for (QStringView no : {u"no", u"false", u"off", u"0"})
        if (s.compare(no, Qt::CaseInsensitive) == 0)
            return 0;
    return std::nullopt;
}

std::optional<QString> readText(QStringView s)
{
    if (s.isEmpty() || s.size() > kMaxText)
        return std::nullopt;
    for (QChar c : s) {
        if (c.category() == QChar::Other_Control || c == u'"' || c == u'\\' || c == u';' || c == u'{' || c == u'}')
            return std::nullopt;
    }
    return s.toString();
}

// Stores the value; false when it is not of the setting's kind.
bool store(Look &look, const Setting &setting, QStringView value)
{
    switch (setting.kind) {
    case Kind::Text:
        if (auto v = readText(value))
            return look.*setting.text = *v, true;
        return false;
    case Kind::Colour:
        if (auto v = readColour(value))
            return look.*setting.colour = *v, true;
        return false;
    case Kind::Paint:
        if (auto v = readPaint(value))
            return look.*setting.paint = *v, true;
        return false;
    case Kind::Pixels:
        if (auto v = readWhole(value, 0, 32))
            return look.*setting.integer = *v, true;
        return false;
    case Kind::Points:
        if (auto v = readPoints(value))
            return look.*setting.number = *v, true;
        return false;
    case Kind::Flag:
        if (auto v = readFlag(value))
            return look.*setting.integer = *v, true;
        return false;
    }
    return false;
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return "a text";
    case Kind::Colour:
        return "a colour (#rrggbb)";
    case Kind::Paint:
        return "a colour or gradient(...)";
    case Kind::Pixels:
        return "whole pixels 0..32";
    case Kind::Points:
        return "a font size 6..36";
    case Kind::Flag:
        return "yes or no";
    }
    return "";
}

} // namespace

QColor Paint::average() const
{
    if (stops.isEmpty())
        return QColor();
    int r = 0, g = 0, b = 0;
    for (const QColor &c : stops) {
        r += c.red();
        g += c.green();
        b += c.blue();
    }
    const int n = int(stops.size());
    return QColor((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
}

QStringList knownKeys()
{
    QStringList keys;
    for (const Setting &s : kSettings)
        keys.append(QLatin1String(s.section) + u'.' + QLatin1String(s.key));
    return keys;
}

Result parse(QByteArrayView bytes)
{
    Result result;
    auto fail = [&](int line, const QString &what) {
        if (result.errors.size() < kMaxErrors)
            result.errors.append(line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what);
    };

    if (bytes.size() > kMaxBytes) {
        fail(0, QStringLiteral("larger than %1 bytes").arg(kMaxBytes));
        return result;
    }
    if (bytes.contains('\0')) {
        fail(0, QStringLiteral("binary data (a NUL byte)"));
        return result;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder(bytes);
    if (decoder.hasError()) {
        fail(0, QStringLiteral("not UTF-8 text"));
        return result;
    }

    Look look;
    std::array<bool, kSettings.size()> seen{};
    QString section;
    int lineNumber = 0;
    qsizetype pos = content.startsWith(QChar(0xFEFF)) ? 1 : 0;
    while (pos <= content.size() && result.errors.size() < kMaxErrors) {
        qsizetype end = pos;
        while (end < content.size() && content[end] != u'\n' && content[end] != u'\r')
            ++end;
        const QStringView line = trimmed(QStringView(content).mid(pos, end - pos));
        ++lineNumber;
        if (end < content.size() && content[end] == u'\r' && end + 1 < content.size() && content[end + 1] == u'\n')
            ++end;
        pos = end + 1;

        if (line.isEmpty() || line[0] == u'#' || line[0] == u';')
            continue;
        if (line[0] == u'[') {
            if (!line.endsWith(u']')) {
                fail(lineNumber, QStringLiteral("a section name needs a closing ]"));
                continue;
            }
            section = trimmed(line.mid(1, line.size() - 2)).toString().toLower();
            bool known = false;
            for (const Setting &s : kSettings)
                known = known || section == QLatin1String(s.section);
            if (!known) {
                fail(lineNumber, QStringLiteral("unknown section [%1]").arg(section.left(kMaxText)));
                section.clear();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            fail(lineNumber, QStringLiteral("expected key = value"));
            continue;
        }
        const QString key = trimmed(line.left(eq)).toString().toLower();
        const QStringView value = trimmed(line.mid(eq + 1));
        if (section.isEmpty()) {
            fail(lineNumber, QStringLiteral("%1 outside a known section").arg(key.left(kMaxText)));
            continue;
        }
        size_t index = kSettings.size();
        for (size_t i = 0; i < kSettings.size(); ++i) {
            if (section == QLatin1String(kSettings[i].section) && key == QLatin1String(kSettings[i].key))
                index = i;
        }
        if (index == kSettings.size()) {
            fail(lineNumber, QStringLiteral("unknown key %1 in [%2]").arg(key.left(kMaxText), section));
            continue;
        }
        if (seen[index]) {
            fail(lineNumber, QStringLiteral("%1.%2 given twice").arg(section, key));
            continue;
        }
        seen[index] = true;
        if (!store(look, kSettings[index], value)) {
            fail(lineNumber,
                 QStringLiteral("%1.%2 must be %3").arg(section, key, QLatin1String(kindName(kSettings[index].kind))));
            continue;
        }
        ++result.settings;
    }

    if (result.errors.isEmpty() && look.name.isEmpty())
        fail(0, QStringLiteral("no name in [skin]"));
    if (result.errors.isEmpty())
        result.look = std::move(look);
    return result;
}

double relativeLuminance(const QColor &colour)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor rotateHue(const QColor &colour, int degrees)
{
    const int turn = ((degrees % 360) + 360) % 360;
    if (turn == 0 || !colour.isValid())
        return colour;
    float h, s, v, a;
    colour.toRgb().getHsvF(&h, &s, &v, &a);
    if (h < 0) // achromatic: a grey has no hue to turn
        return colour;
    float turned = h + float(turn) / 360.0f;
    if (turned >= 1.0f)
        turned -= 1.0f;

    // Turned at the same saturation and value, yellow comes out far lighter
    // than blue, and text on it would become unreadable. So the turned colour
    // is brought back to the lightness (relative luminance) the skin gave it:
    // by its value, and where even full value is too dark, by less saturation.
    const double target = relativeLuminance(colour);
    auto at = [&](float sat, float val) { return QColor::fromHsvF(turned, sat, val, a); };
    auto bisect = [&](auto make, float low, float high, bool rising) {
        for (int i = 0; i < 24; ++i) {
            const float mid = (low + high) / 2;
            const bool tooLight = relativeLuminance(make(mid)) > target;
            if (tooLight == rising)
                high = mid;
            else
                low = mid;
        }
        return make((low + high) / 2);
    };
    QColor result;
    if (relativeLuminance(at(s, 1.0f)) >= target)
        result = bisect([&](float val) { return at(s, val); }, 0.0f, 1.0f, true);
    else
        result = bisect([&](float sat) { return at(sat, 1.0f); }, 0.0f, s, false);
    return result.toRgb();
}

Look rotated(const Look &look, int degrees)
{
    Look result = look;
    if (((degrees % 360) + 360) % 360 == 0)
        return result;
    for (const Setting &s : kSettings) {
        if (s.kind == Kind::Colour) {
            result.*s.colour = rotateHue(look.*s.colour, degrees);
        } else if (s.kind == Kind::Paint) {
            for (QColor &c : (result.*s.paint).stops)
                c = rotateHue(c, degrees);
        }
    }
    return result;
}

QPalette palette(const Look &l, const QPalette &base)
{
    QPalette p = base;
    auto setRole = [&p](QPalette::ColorRole role, const QColor &c) {
        if (c.isValid())
            p.setColor(role, c);
    };
    setRole(QPalette::Window, l.windowBackground.average());
    setRole(QPalette::WindowText, l.windowText);
    setRole(QPalette::Base, l.editBackground.average());
    setRole(QPalette::AlternateBase, l.editBackground.average());
    setRole(QPalette::Text, l.editText);
    setRole(QPalette::Button, l.buttonBackground.average());
    setRole(QPalette::ButtonText, l.buttonText);
    setRole(QPalette::Highlight, l.editSelection);
    setRole(QPalette::HighlightedText, l.editSelectionText);
    if (l.buttonBackground.isSet()) {
        // The shades a style draws bevels and scroll bars with.
        const QPalette shades(l.buttonBackground.average());
        for (auto role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
            p.setBrush(role, shades.brush(QPalette::Active, role));
    }
    return p;
}

} // namespace SkinFile
