#pragma once

#include <QMargins>
#include <optional>

class QOpenGLContext;
class QWidget;

// What the program asks of the system below Qt: an X window manager, and a Qt setting that has no
// public function. Each call has a plain answer where it does not apply (no X, a build without X11
// support), and the callers work with that answer too.
namespace Platform {

// The frame (left, top, right, bottom, in the window's own pixels) that the window manager will put
// round a top-level window that has not yet been shown; asking makes the window's native window.
// None on another platform, from a manager that does not offer the question, or one that does not
// answer in time.
std::optional<QMargins> frameBeforeShown(QWidget *window);

// Makes the context Qt's global shared OpenGL context (null drops it): the one Qt WebEngine shares
// its own with.
void setGlobalShareContext(QOpenGLContext *context);

} // namespace Platform
