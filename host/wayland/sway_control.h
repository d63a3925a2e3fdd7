// sway's IPC socket (SWAYSOCK) as the compositor's interface: the tree (get_tree) for the
// windows' places, processes and states, commands by container ([con_id=N]) for placing them,
// the scratchpad for minimized windows and full-screen for maximized ones (sway keeps neither
// state and ignores the window protocol's requests for them), and the window and workspace
// events, which tell when the states read last no longer hold.
#pragma once
#include "host/wayland/compositor_control.h"

#include <map>
#include <memory>
#include <string_view>

namespace host { struct JsonValue; }

namespace host::wayland {

// What this program reads of sway's tree: the windows, and for each output the part of it
// that windows may cover (its shown workspace's rectangle).
struct SwayTree {
    std::vector<CompositorView> views;
    std::map<std::string, platform::Rect> areas;
};

class SwayControl : public CompositorControl {
public:
    // The socket SWAYSOCK names, connected to at the first question; nothing when SWAYSOCK
    // names no socket.
    static std::unique_ptr<SwayControl> open();
    ~SwayControl() override;
    SwayControl(const SwayControl&) = delete;
    SwayControl& operator=(const SwayControl&) = delete;

    std::optional<std::vector<CompositorView>> views(Freshness freshness) override;
    bool place(const CompositorView& view, const platform::Rect& outer) override;
    bool set_minimized(const CompositorView& view, bool on) override;
    bool set_maximized(const CompositorView& view, bool on) override;
    std::optional<platform::Rect> usable_area(const std::string& output) override;
    bool idle_inhibited() override;
    int descriptor() const override { return m_events; }
    bool take_events() override;

    // What a get_tree answer holds (for the tests of the reading).
    static SwayTree read_tree(const JsonValue& tree);

private:
    SwayControl() = default;
    // One message and its answer; nothing when the socket fails or the time runs out.
    std::optional<std::string> ask(int fd, std::uint32_t type, std::string_view payload);
    std::optional<std::string> ask(std::uint32_t type, std::string_view payload);
    bool run(const std::string& command);
    // The events tell when the states read last are stale; until they are subscribed to, the
    // states are read each time.
    void subscribe();
    // What a command of this program did, written into the states read last (its events come
    // later, and renew them then).
    template <typename Change> void note(std::int64_t id, Change change);

    std::string m_path;
    int m_fd = -1;
    bool m_subscribed = false;
    int m_events = -1; // subscribed to window and workspace events
    std::optional<std::vector<CompositorView>> m_states; // the tree as read last
    std::map<std::string, platform::Rect> m_areas;
    // Whether a window was floating when it went to the scratchpad, to bring it back so.
    std::map<std::int64_t, bool> m_was_floating;
};

} // namespace host::wayland
