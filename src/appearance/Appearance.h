#pragma once

#include "settings/ModIni.h"

#include <QObject>
#include <optional>

class QScrollBar;
class QWidget;
class Skin;

// Loads the stored skin into a window's engine, applies it, then sets the stored hue.
void ApplyStoredAppearance(QWidget *window, Skin &skin, const ModIni &ini);

namespace Appearance {

// The stored "color" as a fraction of a full turn. A missing, empty or
// non-numeric text, or a number outside 0 .. 1, gives nothing: the callers
// then leave the hue and the scroll bar as they are and write nothing.
std::optional<double> storedColour(const ModIni &ini);

// The hue (degrees) and scroll position for a stored fraction, rounded half to even.
int hueOf(double fraction);
int positionOf(double fraction);

// A single-precision number as the scroll bar writes "color": a blank where a
// plus sign would be, no zero before the point, at most seven significant
// digits (" 0", " .05", " .33", " .7", " 1").
QString scrollColourText(float fraction);

// Paths longer than this never come back from the Open Skin dialog.
inline constexpr int kMaxSkinPathLength = 254;

} // namespace Appearance

// The skin and hue commands of the main window.
class AppearanceController : public QObject
{
    Q_OBJECT
public:
    AppearanceController(QWidget *window, Skin *skin, QScrollBar *VScroll1, ModIni ini, QObject *parent = nullptr);

    void SelectSkin(const QString &path);
    // "其它皮肤": asks for a skin file and selects it; cancel changes nothing.
    void OtherSkins();
    QString OpenSkinFile();
    // The colour items c0 .. c9.
    void ColourItem(int k);
    // Start-up: the stored skin and hue, and the scroll bar to match.
    void RestoreAppearance();

signals:
    // A skin or hue command has changed what the main window shows; other windows follow it.
    void lookChanged();

private:
    // Runs whenever VScroll1 comes to rest on a new position.
    void scrollChange();

    QWidget *m_window;
    Skin *m_skin;
    QScrollBar *m_scroll;
    ModIni m_ini;
    int m_lastPosition = 0;
};
