// The simulated desktop: windows with title, class, style, rectangle, owner and Z order, which
// react to posted commands at once, as a well-behaved window manager would: close removes a
// window (unless it ignores closing), minimise iconizes it, maximise fills the screen and
// restore shows and un-minimises it. Every posted command is recorded.
#pragma once
#include "platform/desktop.h"

#include <functional>

namespace platform {

class MemoryDesktop : public Desktop {
public:
    struct Posted {
        DesktopWindow window = 0;
        std::string title; // as it was when the command was posted
        SysCommand command = SysCommand::Close;
    };
    struct ShowRequest {
        int pid = 0;
        ShowCommand command = ShowCommand::Normal;
    };

    bool can(Ability ability) const override;
    std::vector<WindowInfo> windows(unsigned fields) override;
    std::optional<WindowInfo> window(DesktopWindow window, unsigned fields) override;
    bool post_syscommand(DesktopWindow window, SysCommand command) override;
    bool show(DesktopWindow window, ShowCommand command) override;
    bool set_position(DesktopWindow window, const Rect& rect) override;
    bool set_title(DesktopWindow window, std::string_view title) override;
    bool activate(DesktopWindow window) override;
    DesktopWindow active_window() override { return m_active; }
    ScreenMetrics metrics() override { return m_metrics; }
    void set_main_window(DesktopWindow window) override { m_main = window; }
    DesktopWindow main_window() const override { return m_main; }
    void apply_show_command(int pid, ShowCommand command) override;
    bool show_commands_pending() const override { return false; }
    int descriptor() const override { return -1; }
    void handle_events() override {}
    bool wait_change(int timeout_ms) override;

    // Set-up. A new window goes below all others unless placed on top; its id is returned.
    enum class Place { Top, Bottom };
    DesktopWindow add_window(WindowInfo info, Place place = Place::Bottom, bool ignores_close = false);
    // As if its program closed it; true when it was there.
    bool remove_window(DesktopWindow window);
    void set_metrics(const ScreenMetrics& metrics) { m_metrics = metrics; }
    // As a compositor that offers no way to do it to other programs' windows.
    void set_unable(Ability ability) { m_unable.push_back(ability); }
    void set_active(DesktopWindow window) { m_active = window; }
    void set_owner(DesktopWindow window, DesktopWindow owner)
    {
        if (Sim* w = find(window)) w->info.owner = owner;
    }

    const std::vector<Posted>& posted() const { return m_posted; }
    const std::vector<ShowRequest>& show_requests() const { return m_show_requests; }
    void clear_records()
    {
        m_posted.clear();
        m_show_requests.clear();
    }
    // Runs before every posted command takes effect (bl-run prints it).
    void on_post(std::function<void(const Posted&)> hook) { m_on_post = std::move(hook); }
    // Runs while a caller waits for a change, so a test can make one happen meanwhile. Without
    // it a wait sleeps for its time, since nothing else can change the simulated desktop.
    void on_wait(std::function<void()> hook) { m_on_wait = std::move(hook); }
    // How many changes the desktop has seen (windows added, removed, hidden, retitled, ...).
    std::uint64_t changes() const { return m_changes; }

private:
    struct Sim {
        WindowInfo info;
        bool ignores_close = false;
        bool was_maximized = false; // minimised from the maximised state
        Rect normal;                // the rectangle a restore gives back
    };
    Sim* find(DesktopWindow window);
    void raise(DesktopWindow window);
    void minimize(Sim& w);
    void maximize(Sim& w);
    void restore(Sim& w);
    // After the active window went away or was hidden or iconized: the topmost visible,
    // non-iconic window becomes active.
    void activate_next();
    WindowInfo copy(const Sim& w, unsigned fields) const;

    std::vector<Sim> m_windows; // topmost first
    ScreenMetrics m_metrics;
    std::vector<Ability> m_unable;
    DesktopWindow m_main = 0;
    DesktopWindow m_active = 0;
    DesktopWindow m_next = 0x1001;
    std::uint64_t m_changes = 0;
    std::vector<Posted> m_posted;
    std::vector<ShowRequest> m_show_requests;
    std::function<void(const Posted&)> m_on_post;
    std::function<void()> m_on_wait;
};

// Reads a desktop file into an empty simulated desktop: one item a line, "#" starts a comment.
//   screen WIDTH HEIGHT [frame=FX,FY] [caption=C] [min=MW,MH] [bottom=B]
//   window "TITLE" [class=CLASS] [visible] [sizable] [popup] [minimized] [maximized]
//          [disabled] [active] [main] [rect=L,T,R,B] [owner=N] [ignores=close]
// Windows are listed topmost first; owner=N names the N-th window line; \" and \\ escape in a
// title. Without a main window one is added below all others: "Baylark Ver 6.8M", class
// Peanuts24, visible, sizable, at 0,0,320,240. False with "line N: problem" on a bad line.
bool load_desktop_file(std::string_view text, MemoryDesktop& desktop, std::string& error);

} // namespace platform
