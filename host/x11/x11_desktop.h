// Other programs' windows on an X11 display, through EWMH and ICCCM: the managed top-level
// windows topmost first (_NET_CLIENT_LIST_STACKING; without a window manager that lists them,
// the windows that carry WM_STATE), plus the windows Baylark programs hid, so that they stay
// findable; system commands as the window manager's client messages.
//
// Nothing is asked of the server before the first call, and no event is selected until
// something waits on the desktop's events (an event loop takes its descriptor, a wait for a
// change, a show command waiting for its window): a call reads fresh what it needs, in one
// round trip per step. From then on titles, owners, modal states and monitors are kept and
// the events that change them drop them.
#pragma once
#include "host/x11/x11_connection.h"
#include "host/x11/x11_hidden_windows.h"
#include "host/x11/x11_monitors.h"
#include "host/x11/x11_show_commands.h"
#include "host/x11/x11_window_properties.h"
#include "platform/desktop.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace host::x11 {

class X11Desktop : public platform::Desktop, private ShowTarget {
public:
    // Costs nothing: the connection is made at the first call that needs the server.
    explicit X11Desktop(Connection& connection);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    std::vector<platform::WindowInfo> windows(unsigned fields) override;
    std::optional<platform::WindowInfo> window(platform::DesktopWindow window, unsigned fields) override;
    // Reads the windows topmost first in growing steps, so that a key naming a window near the
    // top costs a few reads and one naming none costs one step per fourfold of windows.
    platform::DesktopWindow find(unsigned fields, const std::function<bool(const platform::WindowInfo&)>& match) override;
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
    bool show_commands_pending() const override { return m_shows.pending(); }
    int descriptor() const override;
    void handle_events() override;
    bool wait_change(int timeout_ms) override;
    bool lost() const override { return m_conn.broken(); }

    // How long an activation is awaited before the next read, and a maximized window's
    // restoring before it is placed.
    static constexpr std::chrono::milliseconds ActivationWait{200};
    static constexpr std::chrono::milliseconds RestoreWait{2000};
    // How long a restored window's frame is given to change from its maximized one. Both
    // waits end at the window manager's property change; the bounds only matter on a loaded
    // machine (50 ms was too short there: the maximized frame was used) or with a window
    // manager that keeps the frame.
    static constexpr std::chrono::milliseconds FrameSettle{500};

private:
    using Clock = std::chrono::steady_clock;

    // The windows of a listing: the managed ones, topmost first, then from `hidden` on the
    // entries of the hidden list that are not among them.
    struct Listing {
        std::vector<xcb_window_t> ids;
        std::size_t hidden = 0;
    };
    // One window as read.
    struct Read {
        platform::WindowInfo info;
        WindowFacts facts;
        bool mapped = false;
        bool hidden = false; // hidden by a Baylark program
    };

    Listing listing();
    std::vector<xcb_window_t> client_list(Atom property, bool topmost_first);
    // Reads the asked fields of every window in one round trip; windows from `candidates` on
    // count only when a Baylark program hid them. Gone windows are left out.
    std::vector<Read> read(const std::vector<xcb_window_t>& ids, unsigned fields, std::size_t candidates,
                           bool use_cache = false);
    // One window with its own style (WS_DISABLED aside), hidden state and the asked fields.
    std::optional<Read> read_one(xcb_window_t window, unsigned fields);
    // WS_DISABLED: a modal dialog among the windows belongs to the window.
    bool disabled(xcb_window_t window, const std::vector<xcb_window_t>& windows);

    const std::string* cached_title(xcb_window_t window) const;
    void watch_properties(xcb_window_t window);
    void forget(xcb_window_t window);
    // Starts keeping what events keep true: selects the root window's events.
    void start_watching();

    // Waits, up to the deadline, until done() holds, asking again at each change of one of
    // the properties of the window.
    bool await(const std::function<bool()>& done, xcb_window_t window, std::initializer_list<Atom> properties,
               Clock::time_point deadline);
    // A read after an activation first waits (bounded) for the window manager to report it.
    void settle_activation();
    bool activation_done(xcb_window_t window, bool unfocusable);

    // The window manager's active window (else the focus window), as it says.
    xcb_window_t wm_active();
    xcb_window_t wm_focus();
    // A WM_PROTOCOLS message (WM_DELETE_WINDOW, WM_TAKE_FOCUS) sent to the window itself.
    void send_protocol(xcb_window_t window, Atom protocol, std::uint32_t time);
    void send_to_root(xcb_window_t window, Atom type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
                      std::uint32_t d3 = 0, std::uint32_t d4 = 0);
    void set_maximized(xcb_window_t window, bool on);
    void hide(xcb_window_t window, const Read& read);
    void unhide(xcb_window_t window);
    void iconify(xcb_window_t window, const Read& read);
    void deiconify(xcb_window_t window, const Read& read);
    // Restores a maximized window and waits for the window manager to have done it; gives
    // the frame it has then.
    std::optional<Extents> restore_for_placing(xcb_window_t window, const Extents& maximized);
    // The window's _NET_FRAME_EXTENTS as they are now (none: all 0).
    Extents frame_of(xcb_window_t window);
    void on_event(const xcb_generic_event_t* event);

    // ShowTarget
    std::vector<platform::WindowInfo> mapped_in_order() override;
    std::optional<bool> viewable(xcb_window_t window) override;
    void apply(xcb_window_t window, platform::ShowCommand command) override;

    Connection& m_conn;
    int m_listener = 0;
    mutable bool m_watching = false;
    HiddenWindows m_hidden;
    Monitors m_monitors;
    ShowCommands m_shows;
    std::set<xcb_window_t> m_watched;
    // Titles of watched windows as last read; a title change (PropertyNotify) or a new window
    // under that id (CreateNotify, ReparentNotify) drops the entry.
    std::unordered_map<xcb_window_t, std::string> m_titles;
    // The owner (WM_TRANSIENT_FOR) and whether _NET_WM_STATE holds MODAL, which say whether a
    // window is a modal dialog of another; dropped on a change of either.
    struct ModalOf {
        xcb_window_t owner = 0;
        bool modal = false;
    };
    std::unordered_map<xcb_window_t, ModalOf> m_modal;
    platform::DesktopWindow m_main = 0;
    std::optional<int> m_bottom;       // the arrangement bottom, recorded once
    std::optional<Extents> m_frame;    // the frame of a real window, once one was seen
    std::uint64_t m_changes = 0;
    std::uint64_t m_seen = 0;
    // An activation sent and not yet seen through.
    struct Activation {
        xcb_window_t window = 0;
        bool unfocusable = false;
        Clock::time_point deadline;
    };
    Activation m_activating;
    // A window that takes no focus (xclock) cannot become the window manager's active window;
    // once activated it counts as active while it stays the topmost window.
    xcb_window_t m_unfocusable_active = 0;
};

} // namespace host::x11
