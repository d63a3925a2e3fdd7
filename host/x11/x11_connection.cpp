#include "host/x11/x11_connection.h"

#include <poll.h>
#include <xcb/randr.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace host::x11 {
namespace {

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
    "_BAYLARK_HIDDEN_WINDOWS",
    "_BAYLARK_HIDDEN",
};
static_assert(sizeof AtomNames / sizeof AtomNames[0] == AtomCount);

constexpr int TimestampWaitMs = 500;

} // namespace

std::unique_ptr<Connection> Connection::open()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    return std::unique_ptr<Connection>(new Connection(display));
}

xcb_connection_t* Connection::connect() const
{
    if (m_c) return m_c;
    int screen_number = 0;
    // On failure xcb gives a connection in error, never null: it is kept, so that every use
    // after it fails quietly instead of trying again.
    m_c = xcb_connect(m_display.c_str(), &screen_number);
    if (xcb_connection_has_error(m_c)) return m_c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    for (int k = 0; k < screen_number && it.rem; ++k) xcb_screen_next(&it);
    if (!it.rem) return m_c;
    m_root = it.data->root;
    m_width = it.data->width_in_pixels;
    m_height = it.data->height_in_pixels;

    // Every atom in one round trip, with the question whether RandR is there.
    xcb_prefetch_extension_data(m_c, &xcb_randr_id);
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int a = 0; a < AtomCount; ++a)
        cookies[a] = xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(AtomNames[a])), AtomNames[a]);
    for (int a = 0; a < AtomCount; ++a) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(m_c, cookies[a], nullptr));
        m_atoms[a] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return m_c;
}

Connection::~Connection()
{
    if (!m_c) return;
    // The server may drop a client that closes its socket before it has read the last
    // requests: a round trip first makes sure they took effect.
    if (!broken()) sync();
    xcb_disconnect(m_c); // the server releases any grab of ours with the connection
}

void Connection::sync()
{
    xcb_connection_t* x = c();
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

void Connection::select_root(std::uint32_t mask)
{
    if ((m_root_mask | mask) == m_root_mask) return;
    m_root_mask |= mask;
    xcb_change_window_attributes(c(), root(), XCB_CW_EVENT_MASK, &m_root_mask);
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
    if (!m_c) return 0; // never connected: nothing can have arrived
    int n = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) n += dispatch(e);
    return n;
}

int Connection::wait_events(int timeout_ms)
{
    if (broken()) return 0;
    xcb_flush(c());
    if (int n = handle_events()) return n;
    pollfd p{descriptor(), POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return 0;
    return handle_events();
}

void Connection::request_time()
{
    if (m_time_requested) return;
    if (m_own == 0) {
        // An unmapped window of our own: its property changes give server timestamps.
        m_own = xcb_generate_id(c());
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_own, root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_own, m_atoms[BAYLARK_TIMESTAMP], XCB_ATOM_STRING, 8, 0, nullptr);
    m_time_requested = true;
}

xcb_timestamp_t Connection::server_time()
{
    request_time();
    m_time_requested = false;
    xcb_flush(m_c);
    if (broken()) return XCB_CURRENT_TIME;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(TimestampWaitMs);
    // Other events that arrive meanwhile are kept for the listeners in order.
    std::vector<xcb_generic_event_t*> kept;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (clock::now() < deadline) {
        xcb_generic_event_t* e = xcb_poll_for_event(m_c);
        if (!e) {
            if (broken()) break;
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
    for (xcb_generic_event_t* e : kept) dispatch(e);
    return time;
}

void Connection::ask_supported()
{
    if (m_supported_read || m_supported_asked) return;
    m_supported_cookie = xcb_get_property(c(), 0, root(), m_atoms[NET_SUPPORTED], XCB_ATOM_ATOM, 0, 4096);
    m_supported_asked = true;
}

void Connection::take_supported()
{
    ask_supported();
    m_supported_read = true;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(m_c, m_supported_cookie, nullptr));
    if (r && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
        m_supported.assign(atoms, atoms + xcb_get_property_value_length(r.get()) / 4);
    }
}

bool Connection::supported(Atom a)
{
    if (!m_supported_read) take_supported();
    for (xcb_atom_t s : m_supported)
        if (s == m_atoms[a]) return true;
    return false;
}

std::vector<std::uint32_t> take_longs(const Connection& x, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(x.c(), cookie, &error));
    std::free(error);
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

} // namespace host::x11
