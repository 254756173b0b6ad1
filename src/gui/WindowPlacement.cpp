#include "gui/WindowPlacement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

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

// --- The frame, asked of an X window manager before the window is first shown ----------------

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The four numbers of a CARDINAL[4] property, or none while the window has no such property.
std::optional<std::array<uint32_t, 4>> fourCardinals(xcb_connection_t *connection, xcb_window_t window,
                                                     xcb_atom_t property)
{
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    std::array<uint32_t, 4> values{};
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), sizeof values);
    return values;
}

bool windowManagerSupports(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t feature)
{
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, feature) != atoms + count;
}

// The frame an X window manager will put around the window, asked before the window is mapped
// (_NET_REQUEST_FRAME_EXTENTS; the manager answers by setting _NET_FRAME_EXTENTS on the window).
// None on another platform, or when the manager does not offer the request or does not answer in
// time: the window is then placed the old way, and once more when its frame is known.
std::optional<QMargins> askFrame(QWidget *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId()); // makes the X window, not yet mapped
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !windowManagerSupports(connection, root, request))
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    // The answer is a property change on a window Qt reads the events of, so it is polled for.
    // A manager answers within a few milliseconds; a quarter of a second bounds a silent one.
    QElapsedTimer waited;
    waited.start();
    do {
        if (const auto values = fourCardinals(connection, id, extents)) {
            // Left, right, top, bottom, in the screen's pixels.
            const qreal ratio = window->devicePixelRatioF();
            return QMargins(qRound((*values)[0] / ratio), qRound((*values)[2] / ratio), qRound((*values)[1] / ratio),
                            qRound((*values)[3] / ratio));
        }
        QThread::msleep(2);
    } while (waited.elapsed() < 250);
    return std::nullopt;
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
        if (const auto asked = askFrame(window)) {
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
