/*
 * Reads and changes window state over the XCB connection Qt already holds. The constructor interns
 * the atoms once, and the public methods fall back to false or do nothing when it found no
 * connection. Queries fetch a property of the root or of a window through atoms_property and
 * search the values for an atom. Changes go to the window manager as client messages on the root,
 * except for an unmapped window, whose property is rewritten directly.
 */
#include "x11_window_state.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bl_blnk {

namespace {
// XCB replies are allocated with malloc and belong to the caller, so Reply frees them on every
// return path.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;
constexpr std::uint32_t NetWmStateRemove = 0, NetWmStateAdd = 1;
} // namespace

X11WindowState::X11WindowState()
{
    // Null when Qt runs on another platform such as Wayland; m_connection then stays null. The
    // application object must exist before this constructor runs.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    m_connection = x11->connection();
    // The connection and the root come first because atom() sends its request on m_connection. The
    // setup data belongs to the connection and is not freed here.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_state = atom("_NET_WM_STATE");
    m_fullscreen = atom("_NET_WM_STATE_FULLSCREEN");
    m_above = atom("_NET_WM_STATE_ABOVE");
    m_hidden = atom("_NET_WM_STATE_HIDDEN");
    m_client_list = atom("_NET_CLIENT_LIST");
    m_monitors = atom("_NET_WM_FULLSCREEN_MONITORS");
    m_active = atom("_NET_ACTIVE_WINDOW");
    m_wm_state = atom("WM_STATE");
}

std::uint32_t X11WindowState::atom(const char* name)
{
    // With only_if_exists 0 the server creates a missing atom, so 0 comes back only when the
    // request fails.
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

std::vector<std::uint32_t> X11WindowState::atoms_property(std::uint32_t window, std::uint32_t property, std::uint32_t type)
{
    std::vector<std::uint32_t> out;
    // The length is in 32-bit units, so at most 4096 values are read. A missing property has
    // format 0 and one of another type has no value bytes; both give an empty list, as does a
    // window already gone.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
    if (!r || r->format != 32) return out;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes: 12 bytes make 3 values.
    out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return out;
}

void X11WindowState::set_fullscreen_above(std::uint32_t window, bool on, bool mapped)
{
    if (!m_connection) return;
    // Once a window is mapped the window manager owns its state and must be asked; before that it
    // reads the property when the window is mapped.
    if (mapped) {
        // The last 1: a normal application asks.
        send_to_window_manager(window, m_state, {on ? NetWmStateAdd : NetWmStateRemove, m_fullscreen, m_above, 1, 0});
    } else {
        std::vector<std::uint32_t> states = atoms_property(window, m_state, XCB_ATOM_ATOM);
        // Both atoms are removed first, so adding them cannot make duplicates, and other states
        // survive: {hidden, above} turned on becomes {hidden, fullscreen, above}.
        states.erase(std::remove_if(states.begin(), states.end(),
                                    [&](std::uint32_t a) { return a == m_fullscreen || a == m_above; }),
                     states.end());
        if (on) states.insert(states.end(), {m_fullscreen, m_above});
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    }
    // Requests wait in XCB's output buffer until flushed; send_to_window_manager leaves that to
    // its callers.
    xcb_flush(m_connection);
}

void X11WindowState::set_fullscreen_monitors(std::uint32_t window, const MonitorEdges& edges)
{
    if (!m_connection) return;
    send_to_window_manager(window, m_monitors,
                           {static_cast<std::uint32_t>(edges.top), static_cast<std::uint32_t>(edges.bottom),
                            static_cast<std::uint32_t>(edges.left), static_cast<std::uint32_t>(edges.right), 1});
    xcb_flush(m_connection);
}

void X11WindowState::send_to_window_manager(std::uint32_t window, std::uint32_t type,
                                            const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = type;
    std::copy(data.begin(), data.end(), e.data.data32);
    // The event goes to the root, where the window manager listens with these masks; e.window
    // tells it which window is meant.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

bool X11WindowState::other_fullscreen_window(std::uint32_t own)
{
    if (!m_connection) return false;
    for (std::uint32_t w : atoms_property(m_root, m_client_list, XCB_ATOM_WINDOW)) {
        if (w == own) continue;
        const std::vector<std::uint32_t> states = atoms_property(w, m_state, XCB_ATOM_ATOM);
        const bool full = std::find(states.begin(), states.end(), m_fullscreen) != states.end();
        const bool hidden = std::find(states.begin(), states.end(), m_hidden) != states.end();
        // A minimised window can keep its full-screen state while covering nothing, so hidden ones
        // do not count.
        if (full && !hidden) return true;
    }
    return false;
}

bool X11WindowState::root_rect(std::uint32_t window, ScreenRect& rect)
{
    if (!m_connection) return false;
    // Both requests are sent before either reply is awaited, which costs one round trip instead of
    // two. The position is translated from the window's own origin because its geometry is
    // relative to its parent, often the window manager's frame.
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(m_connection, window);
    const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_connection, size, nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(m_connection, place, nullptr));
    if (!g || !t) return false;
    rect = ScreenRect{t->dst_x, t->dst_y, g->width, g->height};
    return true;
}

bool X11WindowState::window_centre_of_class(const char* class_name, int& x, int& y)
{
    if (!m_connection) return false;
    for (std::uint32_t w : atoms_property(m_root, m_client_list, XCB_ATOM_WINDOW)) {
        xcb_icccm_get_wm_class_reply_t cls;
        if (!xcb_icccm_get_wm_class_reply(m_connection, xcb_icccm_get_wm_class(m_connection, w), &cls, nullptr))
            continue;
        // The strings point into the reply that the wipe frees, so the comparison must come before
        // it.
        const bool match = cls.class_name && std::strcmp(cls.class_name, class_name) == 0;
        xcb_icccm_get_wm_class_reply_wipe(&cls);
        if (!match) continue;
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w), nullptr));
        if (!g) continue;
        Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, w, m_root, 0, 0), nullptr));
        if (!t) continue;
        // Halves round down: a left edge of 100 and a width of 301 give 250. x and y are left
        // untouched when no window matches.
        x = t->dst_x + g->width / 2;
        y = t->dst_y + g->height / 2;
        return true;
    }
    return false;
}

X11WindowState::Active X11WindowState::active_window()
{
    Active a;
    if (!m_connection) return a;
    const std::vector<std::uint32_t> active = atoms_property(m_root, m_active, XCB_ATOM_WINDOW);
    // The window manager may set the property to 0 when no window is active.
    if (active.empty() || active[0] == 0) return a;
    a.any = true;
    xcb_icccm_get_wm_class_reply_t cls;
    if (xcb_icccm_get_wm_class_reply(m_connection, xcb_icccm_get_wm_class(m_connection, active[0]), &cls, nullptr)) {
        a.tty = cls.class_name && std::strcmp(cls.class_name, "tty") == 0;
        xcb_icccm_get_wm_class_reply_wipe(&cls);
    }
    // The state is fetched only for the class "tty"; for other windows iconic stays false.
    if (a.tty) {
        const std::vector<std::uint32_t> states = atoms_property(active[0], m_state, XCB_ATOM_ATOM);
        a.iconic = std::find(states.begin(), states.end(), m_hidden) != states.end();
    }
    return a;
}

} // namespace bl_blnk
