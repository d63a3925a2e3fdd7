/*
 * Owns an XCB connection and hands its events to registered listeners. open() connects, finds the
 * default screen, interns the atoms and creates a small window used for timestamps. Events are
 * read by handle_events(), wait_events() or server_time(), and all three pass them through
 * dispatch(), which frees them. server_time() takes its own property event out of the stream and
 * dispatches the others afterwards.
 */
#include "host/x11/x11_connection.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace host::x11 {
namespace {

// The order must match the Atom constants, since the same index selects the name here and the
// interned value in m_atoms.
constexpr const char* AtomNames[AtomCount] = {
    "_NET_SUPPORTED",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_CLOSE_WINDOW",
    "_NET_MOVERESIZE_WINDOW",
    "_NET_RESTACK_WINDOW",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_NET_WM_PID",
    "_NET_WM_DESKTOP",
    "_NET_CURRENT_DESKTOP",
    "_NET_SUPPORTING_WM_CHECK",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "_BAYLARK_TIMESTAMP",
};

constexpr int TimestampWaitMs = 500;

} // namespace

std::unique_ptr<Connection> Connection::open()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(display, &screen_number);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    // From here the object owns the connection, so the early return below disconnects through the
    // destructor.
    std::unique_ptr<Connection> conn(new Connection);
    conn->m_c = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int k = 0; k < screen_number && it.rem; ++k) xcb_screen_next(&it);
    if (!it.rem) return nullptr;
    conn->m_screen = it.data;
    conn->m_root = it.data->root;

    xcb_intern_atom_cookie_t cookies[AtomCount];
    // All requests go out before the first reply is awaited, which saves a round trip per atom.
    for (int a = 0; a < AtomCount; ++a)
        cookies[a] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(AtomNames[a])), AtomNames[a]);
    for (int a = 0; a < AtomCount; ++a) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[a], nullptr));
        // A failed request leaves XCB_ATOM_NONE in the slot and does not make open() fail.
        conn->m_atoms[a] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // An unmapped window of our own: its property changes give server timestamps.
    conn->m_own = xcb_generate_id(c);
    // Without this mask the server would not report the property changes server_time() waits for.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, conn->m_own, conn->m_root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    return conn;
}

Connection::~Connection()
{
    if (m_c) xcb_disconnect(m_c); // the server releases any grab of ours with the connection
}

int Connection::dispatch(xcb_generic_event_t* event)
{
    // The mask drops the bit that marks events sent by other clients; a remaining 0 is an error
    // report, which is freed without reaching the listeners.
    if ((event->response_type & 0x7F) != 0)
        for (std::size_t k = 0; k < m_listeners.size(); ++k) m_listeners[k].second(event);
    std::free(event);
    return 1;
}

void Connection::unlisten(int id)
{
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

int Connection::handle_events()
{
    int n = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) n += dispatch(e);
    return n;
}

int Connection::wait_events(int timeout_ms)
{
    // Requests still in the output buffer must go out first, or the wait could be for an answer to
    // something never sent.
    xcb_flush(m_c);
    // Events XCB has already read into memory do not make the descriptor readable, so they are
    // handled before polling.
    if (int n = handle_events()) return n;
    pollfd p{descriptor(), POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return 0;
    // May still return 0, for instance when the data that arrived was a reply and not an event.
    return handle_events();
}

void Connection::request_time()
{
    // At most one request is outstanding: a call to request_time() ahead of server_time() lets the
    // latter use the answer already on its way.
    if (m_time_requested) return;
    // Appending zero bytes leaves the property as it was, yet the server still sends a
    // PropertyNotify with its time.
    xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_own, m_atoms[BAYLARK_TIMESTAMP], XCB_ATOM_STRING, 8, 0, nullptr);
    m_time_requested = true;
}

xcb_timestamp_t Connection::server_time()
{
    request_time();
    m_time_requested = false;
    xcb_flush(m_c);
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(TimestampWaitMs);
    // Other events that arrive meanwhile are kept for the listeners in order.
    std::vector<xcb_generic_event_t*> kept;
    // Stays the result if the connection breaks or the deadline passes.
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (clock::now() < deadline) {
        xcb_generic_event_t* e = xcb_poll_for_event(m_c);
        if (!e) {
            if (broken()) break;
            // Short waits of 10 ms let the loop look at the deadline and the connection again.
            pollfd p{descriptor(), POLLIN, 0};
            ::poll(&p, 1, 10);
            continue;
        }
        if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            auto* pn = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (pn->window == m_own && pn->atom == m_atoms[BAYLARK_TIMESTAMP]) {
                time = pn->time;
                std::free(e);
                break;
            }
        }
        kept.push_back(e);
    }
    // Listeners run only after the wait is over, and before the time is returned.
    for (xcb_generic_event_t* e : kept) dispatch(e);
    return time;
}

bool Connection::supported(Atom a)
{
    if (!m_supported_read) {
        // Set before the read, so a failed read is not repeated and every later query answers
        // false.
        m_supported_read = true;
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_root, m_atoms[NET_SUPPORTED], XCB_ATOM_ATOM, 0, 4096), nullptr));
        if (r && r->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
            // The length is in bytes and an atom takes four: 40 bytes give 10 atoms.
            m_supported.assign(atoms, atoms + xcb_get_property_value_length(r.get()) / 4);
        }
    }
    for (xcb_atom_t s : m_supported)
        if (s == m_atoms[a]) return true;
    return false;
}

} // namespace host::x11
