// Other programs' windows on an X11 display, through EWMH and ICCCM: the managed top-level
// windows topmost first (_NET_CLIENT_LIST_STACKING), plus the windows this program hid, so
// that they stay findable; system commands as the window manager's client messages.
#pragma once
#include "host/x11/x11_connection.h"
#include "platform/desktop.h"

#include <xcb/randr.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace host::x11 {

class X11Desktop : public platform::Desktop {
public:
    explicit X11Desktop(Connection& connection);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    std::vector<platform::WindowInfo> windows(unsigned fields) override;
    std::optional<platform::WindowInfo> window(platform::DesktopWindow window, unsigned fields) override;
    bool post_syscommand(platform::DesktopWindow window, platform::SysCommand command) override;
    bool show(platform::DesktopWindow window, platform::ShowCommand command) override;
    bool set_position(platform::DesktopWindow window, const platform::Rect& rect) override;
    bool set_title(platform::DesktopWindow window, std::string_view title) override;
    bool activate(platform::DesktopWindow window) override;
    platform::DesktopWindow active_window() override;
    platform::ScreenMetrics metrics() override;
    void set_main_window(platform::DesktopWindow window) override;
    platform::DesktopWindow main_window() const override { return m_main; }
    void apply_show_command(int pid, platform::ShowCommand command) override;
    bool show_commands_pending() const override { return !m_pending.empty(); }
    int descriptor() const override { return m_conn.descriptor(); }
    void handle_events() override;
    bool wait_change(int timeout_ms) override;

    // How long a show command waits for its program's window.
    static constexpr std::chrono::milliseconds ShowWait{5000};

private:
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    struct Monitor {
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct PendingShow {
        int pid = 0;
        platform::ShowCommand command = platform::ShowCommand::Normal;
        std::chrono::steady_clock::time_point deadline;
        xcb_window_t window = 0; // its window, once shown
        std::chrono::steady_clock::time_point ready; // when the window manager is done with it
        bool hidden = false; // a hide sent, to be seen through
    };
    // How long a new window is left to its window manager before a show command reaches it:
    // one that is still taking the window on would undo the command.
    static constexpr std::chrono::milliseconds ShowSettle{150};

    std::vector<xcb_window_t> window_list(Atom property, bool topmost_first);
    std::vector<xcb_window_t> stacking();
    // use_cache: titles may come from the cache (the events before ids were read are handled).
    std::vector<platform::WindowInfo> read(const std::vector<xcb_window_t>& ids, unsigned fields, bool use_cache = false);
    bool exists(xcb_window_t window);
    // The window's own style bits (without WS_DISABLED, which needs every other window).
    std::optional<platform::WindowInfo> own_style(xcb_window_t window);
    // The window manager's active window (else the focus window), as it says.
    xcb_window_t wm_active();
    bool is_hidden(xcb_window_t window) const;
    void unhide(xcb_window_t window);
    void watch(xcb_window_t window);
    const std::string* cached_title(xcb_window_t window) const;
    Extents extents(xcb_window_t window);
    // The monitor requests, sent so that their answers can be taken after other requests.
    struct MonitorAsked {
        bool asked = false; // the monitor list was not known
        xcb_randr_get_monitors_cookie_t monitors{};
        xcb_window_t main = 0;
        xcb_get_geometry_cookie_t geometry{};
        xcb_translate_coordinates_cookie_t origin{};
    };
    MonitorAsked ask_monitor();
    Monitor take_monitor(const MonitorAsked& asked);
    Monitor pick_monitor(const MonitorAsked& asked, const std::vector<Monitor>& monitors);
    Monitor monitor();
    // The focus window when no window manager names an active window.
    xcb_window_t wm_focus();
    std::uint32_t cardinal(xcb_window_t window, Atom property, std::uint32_t fallback);
    // A WM_PROTOCOLS message (WM_DELETE_WINDOW, WM_TAKE_FOCUS) sent to the window itself.
    void send_protocol(xcb_window_t window, Atom protocol, std::uint32_t time);
    void send_to_root(xcb_window_t window, Atom type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
                      std::uint32_t d3 = 0, std::uint32_t d4 = 0);
    void set_maximized(xcb_window_t window, bool on);
    void iconify(xcb_window_t window);
    void deiconify(xcb_window_t window);
    void on_event(const xcb_generic_event_t* event);
    void apply_pending_shows();

    Connection& m_conn;
    int m_listener = 0;
    std::vector<xcb_window_t> m_hidden; // hidden by this program, most recently hidden first
    std::set<xcb_window_t> m_watched;
    // Titles of watched windows as last read; a title change (PropertyNotify) or a new window
    // under that id (CreateNotify, ReparentNotify on root) drops the entry.
    std::unordered_map<xcb_window_t, std::string> m_titles;
    // The same for the owner (WM_TRANSIENT_FOR) and whether _NET_WM_STATE holds MODAL, which
    // say whether a window is a modal dialog of another; dropped on a change of either.
    struct ModalOf {
        xcb_window_t owner = 0;
        bool modal = false;
    };
    std::unordered_map<xcb_window_t, ModalOf> m_modal;
    void forget(xcb_window_t window);
    // The RandR monitors and the index of the primary one (else 0), as last read; a ConfigureNotify
    // of the root window (sent for every monitor or screen change) or a RandR notify drops it.
    std::optional<std::vector<Monitor>> m_monitors;
    int m_primary = 0;
    int m_randr_events = -1; // the first RandR event code, -1 without RandR
    platform::DesktopWindow m_main = 0;
    std::optional<int> m_bottom; // the arrangement bottom, recorded once
    std::optional<Extents> m_frame; // the frame of a real window, once one was seen
    std::uint64_t m_changes = 0;
    std::uint64_t m_seen = 0;
    bool m_new_windows = false;
    std::vector<PendingShow> m_pending;
    // A window that takes no focus (xclock) cannot become the window manager's active window;
    // once activated it counts as active while it stays the topmost window.
    xcb_window_t m_unfocusable_active = 0;
};

} // namespace host::x11
