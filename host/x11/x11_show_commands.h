// Show commands waiting for the first top-level window of a program this one started: each is
// applied once the window manager has shown that window and left it a moment to settle (a
// command sent before would be undone), and given up after a few seconds. A hide is repeated
// until the window manager has let the window go: one still taking it on may miss the unmap.
#pragma once
#include "platform/desktop.h"

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <vector>

namespace host::x11 {

// What the show commands need of the desktop.
class ShowTarget {
public:
    virtual ~ShowTarget() = default;
    // The managed windows in mapping order, with their processes.
    virtual std::vector<platform::WindowInfo> mapped_in_order() = 0;
    // Whether the window is mapped and shown on the screen; nothing when it is gone.
    virtual std::optional<bool> viewable(xcb_window_t window) = 0;
    virtual void apply(xcb_window_t window, platform::ShowCommand command) = 0;
};

class ShowCommands {
public:
    using Clock = std::chrono::steady_clock;
    // How long a show command waits for its program's window.
    static constexpr std::chrono::milliseconds Wait{5000};
    // How long a new window is left to its window manager before a show command reaches it.
    static constexpr std::chrono::milliseconds Settle{150};

    void add(int pid, platform::ShowCommand command);
    bool pending() const { return !m_pending.empty(); }
    // Gives every one up (the desktop went away).
    void clear() { m_pending.clear(); }
    // New windows may have come: the next apply() looks at the windows again.
    void note_new_windows() { m_new_windows = true; }
    // The wait a caller may take before the next apply() is due: at most timeout_ms.
    int next_due(int timeout_ms) const;
    // Applies those whose windows are ready and drops those whose time is up.
    void apply(ShowTarget& target);

private:
    struct Pending {
        int pid = 0;
        platform::ShowCommand command = platform::ShowCommand::Normal;
        Clock::time_point deadline;
        xcb_window_t window = 0; // its window, once shown
        Clock::time_point ready; // when the window manager is done with it
        bool hidden = false;     // a hide sent, to be seen through
    };
    std::vector<Pending> m_pending;
    bool m_new_windows = false;
};

} // namespace host::x11
