/*
 * Tracks which window owns the tray selection, using the toolkit's own X connection. The
 * constructor looks up the current owner, and from then on the native event filter updates it as
 * hosts announce themselves or their windows are destroyed, and queues the matching signal. The
 * filter returns false for every event, so the toolkit still handles each one. Off X the
 * connection stays null and no filter is installed.
 */
#include "ui/TrayHost.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "chat/WindowSystem.h"

namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

std::uint32_t InternAtom(xcb_connection_t* connection, const std::string& name) {
    // The 0 asks the server to create a missing atom, so it can be compared later even if no host
    // has run yet. The reply is allocated with malloc, hence std::free.
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()),
                              nullptr),
        &std::free);
    return reply == nullptr ? 0 : reply->atom;
}

// The screen the toolkit opened, as the display name gives it.
int ScreenNumber() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // A null name reads DISPLAY: ":0.1" gives screen 1, ":0" gives 0.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) return 0;
    std::free(host);
    return screen;
}

}  // namespace

TrayHost::TrayHost() {
    // Other platforms may answer for X too (offscreen does, without a display).
    const WindowSystem system = CurrentWindowSystem();
    if (system != WindowSystem::X11 && system != WindowSystem::XWayland) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    m_connection = x11->connection();
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_selection = InternAtom(m_connection, "_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber()));
    m_manager = InternAtom(m_connection, "MANAGER");
    const ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection,
                                      xcb_get_selection_owner(m_connection, m_selection), nullptr),
        &std::free);
    // Without a host the owner is XCB_WINDOW_NONE. A host found here is followed without emitting
    // Started.
    if (owner != nullptr) Follow(owner->owner);
}

TrayHost::~TrayHost() {
    if (m_connection != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The toolkit asks for the root window's structure events, which bring the
// MANAGER messages; the host's own window is asked for its end. A host that
// has already gone answers with an error, which is dropped unread.
void TrayHost::Follow(std::uint32_t owner) {
    m_owner = owner;
    if (owner == XCB_WINDOW_NONE) return;
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked form keeps an error out of the event queue, where the toolkit would meet it.
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(m_connection, owner, XCB_CW_EVENT_MASK, &events);
    xcb_discard_reply(m_connection, cookie.sequence);
    xcb_flush(m_connection);
}

bool TrayHost::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as MANAGER is: 161 becomes 33,
    // XCB_CLIENT_MESSAGE.
    const auto type = event->response_type & ~0x80;
    if (type == XCB_CLIENT_MESSAGE) {
        const auto* manager = static_cast<const xcb_client_message_event_t*>(message);
        // MANAGER also announces owners of other selections, so the selection in the second field
        // must match; the third holds the new owner's window.
        if (manager->type != m_manager || manager->format != 32 ||
            manager->data.data32[1] != m_selection) {
            return false;
        }
        Follow(manager->data.data32[2]);
        QMetaObject::invokeMethod(this, &TrayHost::Started, Qt::QueuedConnection);
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (m_owner == XCB_WINDOW_NONE || destroyed->window != m_owner) return false;
        // Cleared so that a repeated notice for the same window does not report Ended twice.
        m_owner = XCB_WINDOW_NONE;
        QMetaObject::invokeMethod(this, &TrayHost::Ended, Qt::QueuedConnection);
    }
    return false;
}
