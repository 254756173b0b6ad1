#include "gui/WindowPlacement.h"

#include "platform/Platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>

namespace WindowPlacement {

namespace {

// The frame the window manager gave the last window we saw framed. Our windows
// share one frame style, so this is a good first guess for the next one.
QMargins g_lastFrame;

QMargins frameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QSize outerSize(const QWidget *window, const QMargins &frame)
{
    return window->size().grownBy(frame);
}

// The top-left corner of a rectangle of this size centred in the area. QRect::center()
// rounds down, so the offset is taken from the sizes. A rectangle wider or taller than the area
// starts at its left or top edge instead, so that its title bar and menu bar stay in sight.
QPoint centredIn(const QRect &area, const QSize &size)
{
    const int x = size.width() > area.width() ? area.x() : area.x() + (area.width() - size.width()) / 2;
    const int y = size.height() > area.height() ? area.y() : area.y() + (area.height() - size.height()) / 2;
    return QPoint(x, y);
}

// Places the window again once its real frame is known, and then removes itself.
class Replacer : public QObject
{
public:
    Replacer(QWidget *window, std::function<QRect()> area) : QObject(window), m_window(window), m_area(std::move(area))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window manager that frames the window where it asked to be moves nothing: the frame is
        // then first known when the window comes on the screen.
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle())
            m_window->windowHandle()->installEventFilter(this);
        const bool exposed = watched == m_window->windowHandle() && event->type() == QEvent::Expose;
        if (exposed || (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                                event->type() == QEvent::Show))) {
            const QMargins frame = frameOf(m_window);
            if (!frame.isNull()) {
                g_lastFrame = frame;
                const QRect area = m_area();
                if (area.isValid()) {
                    const QPoint want = centredIn(area, outerSize(m_window, frame));
                    if (m_window->frameGeometry().topLeft() != want)
                        m_window->move(want);
                }
                m_window->removeEventFilter(this);
                if (QWindow *handle = m_window->windowHandle())
                    handle->removeEventFilter(this);
                deleteLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    std::function<QRect()> m_area;
};

// Makes the window, with this frame, no larger than the area.
void fit(QWidget *window, const QRect &area, const QMargins &frame, Size size)
{
    const QSize most = area.size().shrunkBy(frame);
    if (size == Size::Fitted && !window->size().boundedTo(most).isEmpty() &&
        window->size() != window->size().boundedTo(most))
        window->resize(window->size().boundedTo(most));
}

void place(QWidget *window, const std::function<QRect()> &area, Size size = Size::Kept)
{
    const QRect now = area();
    if (!now.isValid())
        return;
    // A window without a frame, or one already framed and shown, is placed by its real
    // outer size at once.
    const bool frameless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
    const bool framed = window->isVisible() && !frameOf(window).isNull();
    QMargins frame = frameless ? QMargins() : framed ? frameOf(window) : g_lastFrame;
    // Before it first shows, a window asks for its frame, so that it opens where it stays. Qt does
    // not know that frame yet, so the inner rectangle is placed, inside the frame's outer one.
    if (!frameless && !framed && !window->isVisible()) {
        if (const auto asked = Platform::frameBeforeShown(window)) {
            frame = g_lastFrame = *asked;
            fit(window, now, frame, size);
            const QPoint outer = centredIn(now, outerSize(window, frame));
            window->setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), window->size()));
            new Replacer(window, area);
            return;
        }
    }
    fit(window, now, frame, size);
    window->move(centredIn(now, outerSize(window, frame)));
    if (!frameless && !framed)
        new Replacer(window, area);
}

QScreen *screenFor(const QWidget *window)
{
    if (QScreen *screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

void centreOnScreen(QWidget *window, Size size)
{
    QPointer<QWidget> guard(window);
    place(
        window,
        [guard] {
            QScreen *screen = guard ? screenFor(guard) : nullptr;
            return screen ? screen->availableGeometry() : QRect();
        },
        size);
}

void centreOver(QWidget *window, const QWidget *over)
{
    if (!over) {
        centreOnScreen(window);
        return;
    }
    QPointer<const QWidget> guard(over);
    place(window, [guard] { return guard ? guard->window()->frameGeometry() : QRect(); });
}

} // namespace WindowPlacement
