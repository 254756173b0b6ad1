#pragma once

#include <QRect>
#include <QWidget>

// The download shelf and the find bar are shown over the browser view, but are controls of the window
// that holds it: the view shows a screen reader its page alone, and none of the widgets it holds.
namespace ViewOverlay {

// The widget an overlay of the view belongs to: the view's window part, or the view itself while it
// has no parent.
inline QWidget *parentFor(QWidget *view)
{
    return view->parentWidget() ? view->parentWidget() : view;
}

// The view's area in the coordinates of the overlay's parent.
inline QRect viewArea(const QWidget *overlay, const QWidget *view)
{
    return overlay->parentWidget() == view ? view->rect() : view->geometry();
}

} // namespace ViewOverlay
