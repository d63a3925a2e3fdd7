// The program's one connection to the X server: opened once from DISPLAY, with the atoms of
// EWMH and ICCCM interned once in one table, a small window of its own for server
// timestamps, and the routing of arriving events to the parts that listen.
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
    AtomCount
};

class Connection {
public:
    // Opens the display DISPLAY names; nothing when there is none or it cannot be reached.
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* c() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_atom_t atom(Atom a) const { return m_atoms[a]; }
    int descriptor() const { return xcb_get_file_descriptor(m_c); }
    bool broken() const { return xcb_connection_has_error(m_c) != 0; }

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
    // Waits at most timeout_ms for an event to arrive, then handles what is waiting.
    int wait_events(int timeout_ms);

    // Whether the window manager says it supports this atom (_NET_SUPPORTED, read once).
    bool supported(Atom a);

private:
    Connection() = default;
    int dispatch(xcb_generic_event_t* event);

    xcb_connection_t* m_c = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_own = 0;
    xcb_atom_t m_atoms[AtomCount] = {};
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_last_listener = 0;
    std::vector<xcb_atom_t> m_supported;
    bool m_supported_read = false;
    bool m_time_requested = false;
};

// Reply helpers: a reply is freed when its holder goes.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace host::x11
