#include "appearance/SkinRules.h"

#include <algorithm>
#include <cmath>

using SkinFile::Look;
using SkinFile::Paint;

namespace SkinRules {

namespace {

// Colours a little past the bound, so that rounding to whole channel values
// and antialiasing at the edges never bring a ratio back under it.
constexpr double kMargin = 1.04;

double luminance(const QColor &c)
{
    return SkinFile::relativeLuminance(c);
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    const QColor x = a.toRgb(), y = b.toRgb();
    auto channel = [t](float p, float q) { return float(p + (q - p) * t); };
    return QColor::fromRgbF(channel(x.redF(), y.redF()), channel(x.greenF(), y.greenF()),
                            channel(x.blueF(), y.blueF()));
}

// The colour on the way from `from` to `to` whose luminance is target
// (luminance only grows or only falls along the way).
QColor towards(const QColor &from, const QColor &to, double target)
{
    const bool rising = luminance(to) > luminance(from);
    double low = 0, high = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        const bool past = rising ? luminance(mix(from, to, mid)) > target : luminance(mix(from, to, mid)) < target;
        (past ? high : low) = mid;
    }
    // Rounded to whole channels on the far side of the target, never short of it.
    return mix(from, to, high).toRgb();
}

// A colour of wish's hue at the given luminance: darkened towards black or lightened towards white.
QColor atLuminance(const QColor &wish, double target)
{
    return towards(wish, luminance(wish) > target ? QColor(Qt::black) : QColor(Qt::white), target);
}

// The luminance that has the given contrast with l, above it or below it.
double above(double l, double ratio)
{
    return ratio * (l + 0.05) - 0.05;
}
double below(double l, double ratio)
{
    return (l + 0.05) / ratio - 0.05;
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double leastContrast(const QColor &colour, const QList<QColor> &against)
{
    double least = 21;
    for (const QColor &a : against)
        least = std::min(least, contrast(colour, a));
    return least;
}

QColor blackOrWhite(const QList<QColor> &against)
{
    return leastContrast(Qt::black, against) >= leastContrast(Qt::white, against) ? QColor(Qt::black)
                                                                                  : QColor(Qt::white);
}

const Look &plainLook()
{
    static const Look plain = [] {
        const QColor face(0xd4, 0xd0, 0xc8), black(Qt::black), white(Qt::white), navy(0x0a, 0x24, 0x6a);
        const QColor shadow(0x80, 0x80, 0x80), dark(0x40, 0x40, 0x40);
        Look l;
        l.name = QStringLiteral("plain");
        l.windowBackground = Paint{{face}};
        l.windowText = black;
        l.frameBackground = Paint{{face}};
        l.frameBorder = shadow;
        l.frameTitle = black;
        l.frameRadius = 0;
        l.labelText = black;
        l.buttonBackground = Paint{{face}};
        l.buttonHover = Paint{{face.lighter(105)}};
        l.buttonPressed = Paint{{face.darker(110)}};
        l.buttonText = black;
        l.buttonBorder = dark;
        l.buttonRadius = 0;
        l.editBackground = Paint{{white}};
        l.editText = black;
        l.editBorder = shadow;
        l.editFocus = navy;
        l.editSelection = navy;
        l.editSelectionText = white;
        l.editRadius = 0;
        l.listBackground = white;
        l.listText = black;
        l.listSelection = navy;
        l.listSelectionText = white;
        l.menuBackground = Paint{{face}};
        l.menuText = black;
        l.menuSelection = navy;
        l.menuSelectionText = white;
        l.menuPopup = face;
        l.menuPopupText = black;
        l.menuBorder = shadow;
        return l;
    }();
    return plain;
}

Look completed(const Look &look)
{
    const Look &plain = plainLook();
    Look l = look;
    auto fill = [](auto &value, const auto &fallback) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, QColor>) {
            if (!value.isValid())
                value = fallback;
        } else if constexpr (std::is_same_v<T, Paint>) {
            if (!value.isSet())
                value = fallback;
        } else {
            if (value < 0)
                value = fallback;
        }
    };
    // A state of the skin's own button follows that button.
    if (l.buttonBackground.isSet()) {
        auto shaded = [&](int factor, bool lighter) {
            Paint p = l.buttonBackground;
            for (QColor &c : p.stops)
                c = lighter ? c.lighter(factor) : c.darker(factor);
            return p;
        };
        fill(l.buttonHover, shaded(106, true));
        fill(l.buttonPressed, shaded(112, false));
    }
    // The fills first: the text a skin leaves out is chosen against them.
    fill(l.windowBackground, plain.windowBackground);
    fill(l.frameBackground, plain.frameBackground);
    fill(l.frameBorder, plain.frameBorder);
    fill(l.frameRadius, plain.frameRadius);
    fill(l.buttonBackground, plain.buttonBackground);
    fill(l.buttonHover, plain.buttonHover);
    fill(l.buttonPressed, plain.buttonPressed);
    fill(l.buttonBorder, plain.buttonBorder);
    fill(l.buttonRadius, plain.buttonRadius);
    fill(l.editBackground, plain.editBackground);
    fill(l.editBorder, plain.editBorder);
    fill(l.editFocus, plain.editFocus);
    fill(l.editSelection, plain.editSelection);
    fill(l.editRadius, plain.editRadius);
    fill(l.listBackground, plain.listBackground);
    fill(l.listSelection, plain.listSelection);
    fill(l.menuBackground, plain.menuBackground);
    fill(l.menuSelection, plain.menuSelection);
    fill(l.menuPopup, plain.menuPopup);
    fill(l.menuBorder, plain.menuBorder);

    // A text or glyph colour the skin leaves out: the given one where it reads
    // (4.5:1) on every colour of the fill the skin gives it, else black or white.
    auto text = [](QColor &value, const QColor &fallback, const QList<QColor> &under) {
        if (!value.isValid())
            value = leastContrast(fallback, under) >= kTextContrast ? fallback : blackOrWhite(under);
    };
    const SkinFile::Paint &titleUnder = l.frameTitleBackground.isSet() ? l.frameTitleBackground : l.frameBackground;
    text(l.windowText, plain.windowText, colours(l.windowBackground));
    text(l.labelText, plain.labelText, colours(l.frameBackground));
    // A frame title follows the label text where that reads on the title's fill.
    text(l.frameTitle, l.labelText, colours(titleUnder));
    // Button text also draws the arrows of lists and scroll bars on the button's faces.
    text(l.buttonText, plain.buttonText,
         colours(l.buttonBackground) + colours(l.buttonHover) + colours(l.buttonPressed));
    text(l.editText, plain.editText, colours(l.editBackground));
    text(l.editSelectionText, plain.editSelectionText, {l.editSelection});
    text(l.listText, plain.listText, {l.listBackground});
    text(l.listSelectionText, plain.listSelectionText, {l.listSelection});
    text(l.menuText, plain.menuText, colours(l.menuBackground));
    text(l.menuSelectionText, plain.menuSelectionText, {l.menuSelection});
    text(l.menuPopupText, plain.menuPopupText, {l.menuPopup});
    return l;
}

QList<QColor> colours(const Paint &paint, double from, double to)
{
    if (paint.stops.size() < 2)
        return paint.stops;
    const qsizetype last = paint.stops.size() - 1;
    auto at = [&](double y) {
        const double position = std::clamp(y, 0.0, 1.0) * double(last);
        const qsizetype i = std::min(qsizetype(position), last - 1);
        return mix(paint.stops[i], paint.stops[i + 1], position - double(i));
    };
    QList<QColor> result{at(from), at(to)};
    for (qsizetype i = 0; i <= last; ++i) {
        const double y = double(i) / double(last);
        if (y > from && y < to)
            result.append(paint.stops[i]);
    }
    return result;
}

QColor standOut(const QColor &wish, const QList<QColor> &against, double ratio)
{
    const double need = ratio * kMargin;
    QList<double> ls;
    for (const QColor &c : against)
        ls.append(luminance(c));
    std::sort(ls.begin(), ls.end());
    if (ls.isEmpty())
        return wish;
    // The luminances that stand out from all of them: below the darkest, above
    // the lightest, or in a gap between two of them wide enough.
    QList<std::pair<double, double>> open;
    open.append({0.0, below(ls.first(), need)});
    for (qsizetype i = 0; i + 1 < ls.size(); ++i)
        open.append({above(ls[i], need), below(ls[i + 1], need)});
    open.append({above(ls.last(), need), 1.0});
    const double own = luminance(wish);
    double best = -1, distance = 2;
    for (auto [low, high] : open) {
        if (low > high || high < 0 || low > 1)
            continue;
        const double nearest = std::clamp(own, std::max(low, 0.0), std::min(high, 1.0));
        if (std::abs(nearest - own) < distance) {
            distance = std::abs(nearest - own);
            best = nearest;
        }
    }
    if (best < 0)
        return blackOrWhite(against);
    return best == own ? wish : atLuminance(wish, best);
}

QColor faded(const QColor &text, const QList<QColor> &backgrounds)
{
    if (backgrounds.isEmpty() || !text.isValid())
        return text;
    // The background nearest the text in lightness is where fading shows least.
    QColor nearest = backgrounds.first();
    for (const QColor &b : backgrounds)
        if (contrast(text, b) < contrast(text, nearest))
            nearest = b;
    const double full = contrast(text, nearest);
    // Fainter by a little past 3:1 (the smoothed edges of small text show less
    // than its colour) while 2.4:1 is left to read it by; with less room, the
    // contrast there is is shared evenly.
    const double step = std::min(3.45, std::max(std::sqrt(full), full / 2.4));
    const double lt = luminance(text);
    const double target = luminance(nearest) > lt ? above(lt, step) : below(lt, step);
    return towards(text, nearest, target);
}

} // namespace SkinRules
