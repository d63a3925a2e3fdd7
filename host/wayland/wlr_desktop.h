// Other programs' windows on a wlroots compositor (sway, Hyprland, labwc, river, wayfire):
// native and XWayland windows alike, through wlr-foreign-toplevel-management, with the
// compositor's own interface (sway's IPC) for what the protocol lacks: places, processes, and
// on sway the minimized and maximized states, which it keeps as the scratchpad and as
// full-screen. Without such an interface windows cannot be placed (can(Place) is false).
// Windows this program hid stay findable, listed below the others.
#pragma once
#include "host/wayland/compositor_control.h"
#include "host/wayland/toplevel_list.h"
#include "platform/desktop.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace host::wayland {

class WlrDesktop : public platform::Desktop {
public:
    // control: the compositor's own interface, or nothing.
    WlrDesktop(Connection& connection, std::unique_ptr<CompositorControl> control);
    ~WlrDesktop() override;
    WlrDesktop(const WlrDesktop&) = delete;
    WlrDesktop& operator=(const WlrDesktop&) = delete;

    bool can(platform::Ability ability) const override;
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
    void find_main_window(const platform::OwnWindowKey& key) override;
    void apply_show_command(int pid, platform::ShowCommand command) override;
    bool show_commands_pending() const override { return !m_pending.empty(); }
    int descriptor() const override { return m_conn.descriptor(); }
    void handle_events() override;
    bool wait_change(int timeout_ms) override;
    // The compositor went away (its connection broke).
    bool lost() const override { return m_conn.broken(); }

    // Whether a window of the compositor is full-screen, or holds off idleness (BL-BLNK waits
    // then); the window passed is left out.
    bool other_fullscreen_window(platform::DesktopWindow except);
    bool idle_inhibited();
    const ToplevelList& toplevels() const { return m_list; }

    // How long a show command waits for its program's window.
    static constexpr std::chrono::milliseconds ShowWait{5000};

private:
    struct PendingShow {
        int pid = 0;
        platform::ShowCommand command = platform::ShowCommand::Normal;
        std::chrono::steady_clock::time_point deadline;
        platform::DesktopWindow newer_than = 0; // only windows that appeared after the start
    };
    struct Monitor {
        std::string name;
        int x = 0, y = 0, width = 640, height = 480;
    };

    // The compositor's views of the windows, matched to the toplevels; nothing without the
    // interface or when it does not answer.
    std::optional<std::vector<CompositorView>> matched_views(Freshness freshness);
    // Matches the windows not matched yet; true when some are left without a view.
    bool match(std::vector<CompositorView>& views);
    const CompositorView* view_of(platform::DesktopWindow window, const std::vector<CompositorView>& views) const;
    // The view of one window, read as fresh as asked; nothing when unknown.
    std::optional<CompositorView> one_view(platform::DesktopWindow window, Freshness freshness);
    platform::WindowInfo info_of(const Toplevel& t, unsigned fields, const CompositorView* view, const Monitor& mon) const;
    bool is_hidden(platform::DesktopWindow window) const;
    void forget_hidden(platform::DesktopWindow window);
    bool minimized(const Toplevel& t, const CompositorView* view) const;
    bool maximized(const Toplevel& t, const CompositorView* view) const;
    void set_minimized(platform::DesktopWindow window, bool on);
    void set_maximized(platform::DesktopWindow window, bool on);
    void restore_shown(platform::DesktopWindow window);
    Monitor monitor();
    void resolve_main();
    void apply_pending_shows();
    void sync(); // one round trip: the list is as the compositor knows it now

    Connection& m_conn;
    ToplevelList m_list;
    std::unique_ptr<CompositorControl> m_control;
    std::vector<platform::DesktopWindow> m_hidden; // hidden by this program, most recently first
    std::map<platform::DesktopWindow, std::int64_t> m_view_ids; // toplevel to compositor view
    std::uint64_t m_unmatched_at = ~std::uint64_t{0}; // the list's changes when a reading left some unmatched
    platform::DesktopWindow m_main = 0;
    std::optional<platform::OwnWindowKey> m_main_key;
    std::optional<int> m_bottom;
    struct Frame {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    std::optional<Frame> m_frame;
    std::vector<PendingShow> m_pending;
    std::uint64_t m_seen = 0;
    std::uint64_t m_control_changes = 0;
    // The round trip that opened the desktop, and whether anything was asked of the
    // compositor since.
    static constexpr std::chrono::milliseconds FreshFor{2};
    std::chrono::steady_clock::time_point m_synced_at;
    bool m_just_opened = true;
    bool m_asked = false;
};

} // namespace host::wayland
