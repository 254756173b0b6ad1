#pragma once

class QWidget;

// Where a top-level window first opens. A window's outer size (frame and title
// bar included) is only known once the window manager has framed it, so each
// call places the window by the best size known now (the inner size plus the
// frame last seen on any of our windows) and, if the real frame turns out to
// differ, places it once more as soon as the frame is known. A move the user
// makes afterwards is left alone.
namespace WindowPlacement {

// Centres the window on the available area of the screen it will open on.
void centreOnScreen(QWidget *window);

// Centres the window over another window's outer rectangle.
void centreOver(QWidget *window, const QWidget *over);

} // namespace WindowPlacement
