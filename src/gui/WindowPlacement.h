#pragma once

class QWidget;

// Where a top-level window first opens. A window's outer size (frame and title
// bar included) is only known once the window manager has framed it. On X the
// window manager is asked for the frame before the window first shows, so that
// it opens where it stays; where none answers, the window is placed by the best
// size known now (the inner size plus the frame last seen on any of our windows)
// and, if the real frame turns out to differ, once more as soon as the frame is
// known. A window larger than the area opens at the area's top-left, its title
// bar in sight. A move the user makes afterwards is left alone.
namespace WindowPlacement {

// What placing does to a window larger than the area, frame included.
enum class Size {
    Kept,   // it opens at the area's top-left, partly off the area
    Fitted, // it is made as small as the area: for a window whose content scrolls
};

// Centres the window on the available area of the screen it will open on.
void centreOnScreen(QWidget *window, Size size = Size::Kept);

// Centres the window over another window's outer rectangle.
void centreOver(QWidget *window, const QWidget *over);

} // namespace WindowPlacement
