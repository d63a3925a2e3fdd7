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

class SwayControl : public CompositorControl {
public:
    // Connects to the socket SWAYSOCK names; nothing when there is none or it does not answer.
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

    // The views of a get_tree answer (for the tests of the reading).
    static std::vector<CompositorView> views_of(const JsonValue& tree);

private:
    SwayControl() = default;
    // One message and its answer; nothing when the socket fails or the time runs out.
    std::optional<std::string> ask(int fd, std::uint32_t type, std::string_view payload);
    bool run(const std::string& command);

    int m_fd = -1;
    int m_events = -1; // subscribed to window and workspace events
    std::optional<std::vector<CompositorView>> m_states; // the tree as read last
    // Whether a window was floating when it went to the scratchpad, to bring it back so.
    std::map<std::int64_t, bool> m_was_floating;
};

} // namespace host::wayland
