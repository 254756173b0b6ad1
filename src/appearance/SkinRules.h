#pragma once

#include "appearance/SkinFile.h"

#include <QColor>
#include <QList>

// The rules that make a skin readable in every state, whatever its file gives:
// the plain look under every role a file leaves out, the colour of the keyboard
// focus ring and of the default button's mark, and the fainter text of
// disabled controls. Pure colour arithmetic: nothing here knows of windows.
namespace SkinRules {

// The contrast ratio of two colours (1 .. 21), from their relative luminance.
double contrast(const QColor &a, const QColor &b);

// The least contrast of colour against any of against (21 when against is empty).
double leastContrast(const QColor &colour, const QList<QColor> &against);

// Black or white, whichever stands out more from all of against.
QColor blackOrWhite(const QList<QColor> &against);

// What body text needs against its background to be read.
inline constexpr double kTextContrast = 4.5;

// The classic grey look (#d4d0c8 faces, white boxes, black text, navy
// selection) that a window has with no skin, with every role set.
const SkinFile::Look &plainLook();

// The look with every role the file left out taken from the plain look. The
// button's hover and pressed fills follow the skin's own button fill when it
// has one, and a frame title the skin's label text, so that a skin that sets
// only a part stays of a piece; the optional extras (a tab behind frame titles,
// a label fill, a label font) stay unset. A text or glyph colour left out is
// the plain one only where it reads (kTextContrast) on the fill the skin gives
// it; elsewhere it is black or white, whichever reads better.
SkinFile::Look completed(const SkinFile::Look &look);

// The colours a fill shows between two heights (0 top .. 1 bottom), as its
// gradient spreads its stops evenly: the stops in the band and its two ends.
QList<QColor> colours(const SkinFile::Paint &paint, double from = 0.0, double to = 1.0);

// The colour of the same hue as wish, nearest to it in lightness, that has at
// least the given contrast against every colour of against. When no lightness
// has it against them all, black or white, whichever stands out more.
QColor standOut(const QColor &wish, const QList<QColor> &against, double ratio = 3.0);

// How disabled text is drawn where enabled text has the given colour on the
// given backgrounds: plainly fainter (3:1 from the enabled text where the pair
// leaves room for it, else half the way in contrast) and still legible on the
// backgrounds (2.4:1 at least, where the enabled text had more than 5.7:1).
QColor faded(const QColor &text, const QList<QColor> &backgrounds);

// The focus ring is this many pixels wide, inside the border and one pixel of
// fill; the default button's mark is a second line just inside its border.
inline constexpr int kFocusWidth = 2;

} // namespace SkinRules
