// What a compositor's own interface adds to the window protocol (sway's IPC socket,
// Hyprland's): where the windows are, their processes, placing them, and the window states
// that compositor keeps its own way.
#pragma once
#include "platform/desktop.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::wayland {

// A window as the compositor's interface reports it; rectangles in layout coordinates.
struct CompositorView {
    std::int64_t id = 0; // the compositor's own number for it
    int pid = 0;
    std::string title;
    std::string app_id;  // the app id, or the X class of an XWayland window
    platform::Rect outer; // decorations included
    int frame_left = 0, frame_right = 0, frame_top = 0, frame_bottom = 0;
    std::string output;   // the output it is on ("" when on none)
    bool floating = false;
    bool minimized = false; // put away (sway: in the scratchpad)
    bool maximized = false; // filling its output (sway: full-screen)
    bool shown = true;      // on a workspace that is shown
    bool inhibits_idle = false;
};

// How current the views must be: the places change without notice, the states only with
// events the compositor sends.
enum class Freshness { States, Places };

class CompositorControl {
public:
    virtual ~CompositorControl() = default;
    // The windows, or nothing when the compositor does not answer.
    virtual std::optional<std::vector<CompositorView>> views(Freshness freshness) = 0;
    // Moves and sizes the outer rectangle (layout coordinates); false when refused.
    virtual bool place(const CompositorView& view, const platform::Rect& outer) = 0;
    // The states the window protocol's requests do not reach on this compositor: true when
    // carried out here (the caller then sends no protocol request).
    virtual bool set_minimized(const CompositorView& view, bool on) = 0;
    virtual bool set_maximized(const CompositorView& view, bool on) = 0;
    // The part of the output that windows may cover (without bars), layout coordinates.
    virtual std::optional<platform::Rect> usable_area(const std::string& output) = 0;
    // Whether a window holds off idleness (a video playing full-screen, say).
    virtual bool idle_inhibited() = 0;
    // A descriptor that becomes readable when the compositor reports a change (-1: none),
    // and the call that takes what arrived; true when a change was among it.
    virtual int descriptor() const = 0;
    virtual bool take_events() = 0;
};

} // namespace host::wayland
