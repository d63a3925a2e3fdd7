// The program's one connection to the X server: made from DISPLAY at its first use (a program
// that never touches the desktop never connects), with the atoms of EWMH and ICCCM interned
// once in one table, a small window of its own for server timestamps, the event mask of the
// root window, and the routing of arriving events to the parts that listen. Before it
// disconnects it makes one round trip, so that the server has read every request it was sent.
#pragma once
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host::x11 {

// The atoms, interned once; the order of the names in x11_connection.cpp follows this enum.
enum Atom : int {
    NET_SUPPORTED,
    NET_CLIENT_LIST,
    NET_CLIENT_LIST_STACKING,
    NET_ACTIVE_WINDOW,
    NET_WM_NAME,
    UTF8_STRING,
    COMPOUND_TEXT,
    NET_WM_STATE,
    NET_WM_STATE_HIDDEN,
    NET_WM_STATE_MAXIMIZED_VERT,
    NET_WM_STATE_MAXIMIZED_HORZ,
    NET_WM_STATE_MODAL,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_UTILITY,
    NET_WM_WINDOW_TYPE_TOOLBAR,
    NET_WM_WINDOW_TYPE_MENU,
    NET_WM_WINDOW_TYPE_SPLASH,
    NET_WM_WINDOW_TYPE_DOCK,
    NET_WM_WINDOW_TYPE_DESKTOP,
    NET_WM_WINDOW_TYPE_NOTIFICATION,
    NET_CLOSE_WINDOW,
    NET_MOVERESIZE_WINDOW,
    NET_RESTACK_WINDOW,
    NET_FRAME_EXTENTS,
    NET_REQUEST_FRAME_EXTENTS,
    NET_WORKAREA,
    NET_WM_PID,
    NET_WM_DESKTOP,
    NET_CURRENT_DESKTOP,
    NET_SUPPORTING_WM_CHECK,
    WM_STATE,
    WM_CHANGE_STATE,
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    WM_TAKE_FOCUS,
    BAYLARK_TIMESTAMP,
    BAYLARK_HIDDEN_WINDOWS,
    BAYLARK_HIDDEN,
    AtomCount
};

class Connection {
public:
    // The display DISPLAY names; nothing when it names none. Nothing is sent until first use.
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Each of these connects at the first call. A display that cannot be reached gives a
    // connection in error: its requests do nothing and its replies are empty, so every
    // window reads as gone.
    xcb_connection_t* c() const { return connect(); }
    xcb_window_t root() const { return connect(), m_root; }
    xcb_atom_t atom(Atom a) const { return connect(), m_atoms[a]; }
    int descriptor() const { return xcb_get_file_descriptor(connect()); }
    // The size of the whole screen in pixels (0 without a server).
    int screen_width() const { return connect(), m_width; }
    int screen_height() const { return connect(), m_height; }
    // Whether the connection was made and then broke (the server went away), or never could be.
    bool broken() const { return m_c && xcb_connection_has_error(m_c) != 0; }
    bool connected() const { return m_c != nullptr; }

    // One round trip: when it returns, the server has handled every request sent before it.
    void sync();

    // Adds events to those selected on the root window (nothing is selected until asked).
    void select_root(std::uint32_t mask);

    // A server timestamp of now (a property change on the own window, waited for).
    // request_time() sends the change alone, so that a caller can send its other requests
    // before it waits: server_time() then finds the notice among what has arrived.
    void request_time();
    xcb_timestamp_t server_time();

    // Parts that want the events: each listener sees every event that arrives.
    using Listener = std::function<void(const xcb_generic_event_t*)>;
    // Returns a number for unlisten, which a listener calls before it goes.
    int listen(Listener listener)
    {
        m_listeners.push_back({++m_last_listener, std::move(listener)});
        return m_last_listener;
    }
    void unlisten(int id);
    // Hands every waiting event to the listeners; errors of requests made without a reply
    // (a window that went away) are dropped here. Returns how many events were handled.
    int handle_events();
    // Waits at most timeout_ms for an event to arrive, then handles what is waiting; returns
    // at once on a broken connection.
    int wait_events(int timeout_ms);

    // Whether the window manager says it supports this atom (_NET_SUPPORTED, read once).
    bool supported(Atom a);
    // Sends the request for _NET_SUPPORTED with a step's other requests; supported() then
    // takes its reply instead of asking alone.
    void ask_supported();

private:
    explicit Connection(std::string display) : m_display(std::move(display)) {}
    xcb_connection_t* connect() const;
    void take_supported();
    int dispatch(xcb_generic_event_t* event);

    std::string m_display;
    mutable xcb_connection_t* m_c = nullptr;
    mutable xcb_window_t m_root = 0;
    mutable int m_width = 0, m_height = 0;
    mutable xcb_atom_t m_atoms[AtomCount] = {};
    xcb_window_t m_own = 0;
    std::uint32_t m_root_mask = 0;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_last_listener = 0;
    std::vector<xcb_atom_t> m_supported;
    bool m_supported_read = false;
    bool m_supported_asked = false;
    xcb_get_property_cookie_t m_supported_cookie{};
    bool m_time_requested = false;
};

// Reply helpers: a reply is freed when its holder goes.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The 32-bit values of a property reply; empty when the property is missing or the window gone.
std::vector<std::uint32_t> take_longs(const Connection& x, xcb_get_property_cookie_t cookie);

} // namespace host::x11
