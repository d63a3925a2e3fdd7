// A test's own view of a compositor's windows, independent of the code under test (a one-shot
// KWin script, GNOME's probe extension): every window as the compositor holds it.
#pragma once
#include "platform/desktop.h"

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProbedWindow {
    std::string title, wm_class;
    int pid = 0;
    platform::Rect frame;
    platform::Rect client; // the frame less the compositor's decorations
    bool minimized = false, maximized = false, active = false, fullscreen = false;
    bool off_taskbar = false; // kept off the task bar (KWin's skipTaskbar)
    int z = 0;                // higher is nearer the top
};

struct ProbedState {
    std::vector<ProbedWindow> windows;
    platform::Rect area; // what a maximized window gets on the first output
    const ProbedWindow* by_title(const std::string& title) const
    {
        for (const ProbedWindow& w : windows)
            if (w.title == title) return &w;
        return nullptr;
    }
    // The title of the topmost window among those named.
    std::string topmost_of(const std::vector<std::string>& titles) const
    {
        const ProbedWindow* top = nullptr;
        for (const std::string& t : titles)
            if (const ProbedWindow* w = by_title(t); w && (!top || w->z > top->z)) top = w;
        return top ? top->title : "";
    }
};

class CompositorProbe {
public:
    virtual ~CompositorProbe() = default;
    virtual bool open() = 0;
    // The compositor's windows now; nothing when the look failed.
    virtual std::optional<ProbedState> state() = 0;
};

} // namespace testing_support
