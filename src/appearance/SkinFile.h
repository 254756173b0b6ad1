#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>

// The contents of a skin file (.skn) and what the engine makes of them: the
// format is described at the top of SkinFile.cpp.
namespace SkinFile {

// Files above this size are not skins; the engine does not even read them.
inline constexpr qsizetype kMaxBytes = 256 * 1024;

// A fill: one colour, or a vertical gradient of two to eight colours from top to bottom.
struct Paint
{
    QList<QColor> stops;

    bool isSet() const { return !stops.isEmpty(); }
    // The colour a palette gets for this fill: the mean of its stops.
    QColor average() const;
    bool operator==(const Paint &) const = default;
};

// Every setting a skin can give. An unset colour is invalid, an unset paint has
// no stops, an unset number is -1; what a skin leaves unset keeps the plain look.
struct Look
{
    QString name;
    QString author;

    Paint windowBackground;
    QColor windowText;

    Paint frameBackground;
    QColor frameBorder;
    QColor frameTitle;
    Paint frameTitleBackground;
    int frameRadius = -1;

    QColor labelText;
    Paint labelBackground;
    QString labelFont;
    double labelSize = -1;
    int labelBold = -1;
    int labelItalic = -1;

    Paint buttonBackground;
    QColor buttonText;
    QColor buttonBorder;
    Paint buttonHover;
    Paint buttonPressed;
    int buttonRadius = -1;

    Paint editBackground;
    QColor editText;
    QColor editBorder;
    QColor editFocus;
    QColor editSelection;
    QColor editSelectionText;
    int editRadius = -1;

    QColor listBackground;
    QColor listText;
    QColor listSelection;
    QColor listSelectionText;

    Paint menuBackground;
    QColor menuText;
    QColor menuSelection;
    QColor menuSelectionText;
    QColor menuPopup;
    QColor menuPopupText;
    QColor menuBorder;

    bool operator==(const Look &) const = default;
};

struct Result
{
    std::optional<Look> look; // set only when the whole file is valid
    QStringList errors;       // "line N: what is wrong", at most a few dozen
    int settings = 0;         // how many key = value lines were taken
};

// Reads a skin from the bytes of a file. Any error rejects the whole file.
Result parse(QByteArrayView bytes);

// Every section.key name the format knows, in file order.
QStringList knownKeys();

// A colour with its hue turned by the given degrees on the HSV colour wheel,
// keeping its relative luminance (so text stays as readable on its background
// as the skin made it); greys stay grey. A multiple of 360 gives the colour
// back unchanged.
QColor rotateHue(const QColor &colour, int degrees);

// The relative luminance (0 black .. 1 white) of a colour, as contrast ratios use it.
double relativeLuminance(const QColor &colour);

// The look with every colour turned by the given degrees.
Look rotated(const Look &look, int degrees);

// base with the roles the look gives (window, text, base, button, highlight and
// the shades a style derives from the button colour).
QPalette palette(const Look &look, const QPalette &base);

} // namespace SkinFile
