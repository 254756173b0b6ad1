#include "platform/Platform.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace Platform {

namespace {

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

// The manager's answer to _NET_REQUEST_FRAME_EXTENTS: it sets _NET_FRAME_EXTENTS on the window. Qt
// reads that window's events on a thread of its own and hands them out only from its event loop, which
// must not run while a window is still being built; so the property's change is waited for on a
// connection of our own, whose interest in the window's property changes is its own (X keeps event
// selections per client). A manager answers within a few milliseconds; a quarter of a second bounds a
// silent one.
class FrameAnswer
{
public:
    FrameAnswer(xcb_window_t window, xcb_atom_t extents) : m_window(window), m_extents(extents)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const XcbReply<xcb_generic_error_t> error(
            xcb_request_check(m_connection,
                              xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        m_listening = !error;
    }
    FrameAnswer(const FrameAnswer &) = delete;
    FrameAnswer &operator=(const FrameAnswer &) = delete;
    ~FrameAnswer() { xcb_disconnect(m_connection); }

    // Listening began before the question was asked, so no answer can come unseen.
    bool listening() const { return m_listening; }

    std::optional<std::array<uint32_t, 4>> wait(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection), &std::free}) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    continue;
                const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
                // (A change that leaves no four numbers, the property deleted say, is no answer yet.)
                if (change->window != m_window || change->atom != m_extents)
                    continue;
                if (const auto values = fourCardinals(m_connection, m_window, m_extents))
                    return values;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            if (left.count() <= 0 || xcb_connection_has_error(m_connection) ||
                poll(&readable, 1, int(left.count())) <= 0)
                return std::nullopt;
        }
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window;
    xcb_atom_t m_extents;
    bool m_listening = false;
};

} // namespace

// Asked before the window is mapped (_NET_REQUEST_FRAME_EXTENTS; the manager answers by setting
// _NET_FRAME_EXTENTS on the window).
std::optional<QMargins> frameBeforeShown(QWidget *window)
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
    // (The replies above came after the server had made the window, so that ours can listen to it.)
    FrameAnswer answer(id, extents);
    if (!answer.listening())
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    if (const auto values = answer.wait(std::chrono::milliseconds(250))) {
        // Left, right, top, bottom, in the screen's pixels.
        const qreal ratio = window->devicePixelRatioF();
        return QMargins(qRound((*values)[0] / ratio), qRound((*values)[2] / ratio), qRound((*values)[1] / ratio),
                        qRound((*values)[3] / ratio));
    }
    return std::nullopt;
}

} // namespace Platform
