// A window service that runs inside the compositor (a KWin script, a GNOME Shell extension) and
// answers for every window the compositor manages, native and XWayland alike: what it lists,
// the actions it carries out on one window, the outputs, and its notices of change.
#pragma once
#include "platform/desktop.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::compositor {

// The states a service reports of a window.
namespace state {
constexpr std::uint32_t Minimized = 1, Maximized = 2, Active = 4, Fullscreen = 8, FixedSize = 16, Popup = 32,
                        Disabled = 64; // a modal window of its own is open
} // namespace state

struct ServiceWindow {
    std::string key;          // the compositor's own name of the window, never reused
    std::string title;        // UTF-8
    std::string class_name;   // the resource class (X11) or application id (Wayland)
    std::string owner_key;    // the window it is transient for, or ""
    int pid = 0;
    platform::Rect frame;     // in the compositor's layout, frame and caption included
    platform::Rect client;    // the same without the compositor's frame
    std::uint32_t states = 0;
    std::uint32_t order = 0;  // the order in which the compositor took the windows on
};

struct ServiceOutput {
    platform::Rect geometry;  // in the layout
    platform::Rect work_area; // what maximized windows get (without panels)
};

// What a notice of change says changed: the windows (their set or anything a record holds), or
// only their stacking order and which one is active.
namespace change {
constexpr unsigned Windows = 1, Stacking = 2;
} // namespace change

// What a hidden window needs to be shown as it was; opaque to all but its service.
using HideMemo = std::string;

enum class Action {
    Close,
    Minimize,
    Maximize, // shown first if minimized, then activated
    Restore,  // shown when minimized or hidden, else unmaximized; then activated
    Normal,   // shown, unmaximized and activated
    Activate, // shown when minimized, raised and given the focus
};

// The action's name in the services' requests: close, minimize, maximize, restore, normal,
// activate.
const char* action_name(Action action);

class WindowService {
public:
    virtual ~WindowService() = default;

    // False when the service cannot be reached; problem() says why, for the user.
    virtual bool available() = 0;
    virtual std::string problem() const = 0;

    // The windows topmost first; false when the service did not answer.
    virtual bool list(std::vector<ServiceWindow>& out) = 0;
    // One window; false when it is gone (or the service did not answer).
    virtual bool window(std::string_view key, ServiceWindow& out) = 0;
    // The key of the active window, "" when none.
    virtual std::string active() = 0;
    virtual bool outputs(std::vector<ServiceOutput>& out) = 0;
    // The keys of the windows topmost first and the active window's key ("" when none): what a
    // change of stacking changes.
    virtual bool stacking(std::vector<std::string>& topmost_first, std::string& active) = 0;

    // Each is false when the window is gone. A hidden window is shown again by the memo
    // hide() gave (unhide, when not empty), before the action. What an action changes at once
    // the service tells of (handle_events) before it answers, so a desktop that keeps what it
    // read knows it is stale.
    virtual bool act(std::string_view key, Action action, const HideMemo& unhide) = 0;
    // Hides the window whatever its title; the memo shows it again.
    virtual bool hide(std::string_view key, HideMemo& memo) = 0;
    // Moves and sizes the frame (layout coordinates), unmaximizing first.
    virtual bool place(std::string_view key, const platform::Rect& frame) = 0;

    // For an event loop: a descriptor readable when the service has news (-1: none), the call
    // that handles it, and a wait; each gives what changed since last asked (change bits, 0 for
    // nothing).
    virtual int descriptor() const = 0;
    virtual unsigned handle_events() = 0;
    virtual unsigned wait_change(int timeout_ms) = 0;
    // Whether the service went away for good (the session bus closed the connection).
    virtual bool lost() const = 0;
};

} // namespace host::compositor
