#pragma once

#include <QFont>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

// Small pieces every window of the program shares.
namespace Ui {

// The program's title: the main window's caption and every message box that names no title of its own.
inline const QString kProgramTitle = QStringLiteral("TarnivoV2.1");

// Layout is given in twips, 15 to a pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;
// Twips to pixels, to the nearest pixel.
constexpr int px(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}
// Pixels to twips.
constexpr int twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// 宋体 (SimSun), the face most of the windows' text asks for.
inline const QString kSongTi = QStringLiteral("宋体");

// Maps the Windows font names the windows ask for ("宋体", "幼圆", "MS Sans Serif", ...)
// onto fonts that are installed here, so that Chinese text renders. Call once at start.
void installFontSubstitutions();

// True when some installed font family covers Simplified Chinese.
bool hasChineseFont();

// The installed family that shows a font asked for by its Windows name: the
// name itself when it is installed, else the first installed stand-in. Each
// name is resolved once.
QString installedFamily(const QString &family);

// A font by its Windows name and point size, in the installed family that stands in for that name.
QFont windowsFont(const QString &family, qreal pointSize, bool bold = false, bool underline = false);

// A colour written &H00BBGGRR.
QColor bgrColor(quint32 bgr);

// A modal message box with exactly these texts and buttons, over its parent window, or over the
// active window when no parent is named. Returns the button pressed.
QMessageBox::StandardButton showMessage(QWidget *parent, const QString &text, const QString &title,
                                        QMessageBox::Icon icon = QMessageBox::NoIcon,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

// Runs a message box built elsewhere as showMessage runs its own: modal, returning what exec()
// returns. Every message box of the program goes through here.
int execMessage(QMessageBox &box);

// Where set, is handed every message box once it is on the screen, and must close it (press one
// of its buttons): the tests answer the program's questions through it, and learn of a box they
// did not expect. An empty function (the default) leaves the boxes to the user.
using MessageWatcher = std::function<void(QMessageBox &box)>;
void setMessageWatcher(MessageWatcher watcher);

// Enter and keypad Enter press the focused button among the window's buttons, as Space does and
// as on Windows (Qt presses a focused button with Enter only inside a dialog). Keys on any other
// control are left alone. Call once the window's buttons exist.
void enterPressesButtons(QWidget *window);

} // namespace Ui
