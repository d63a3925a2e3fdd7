// Hyprland's socket as the compositor's interface: its clients (j/clients) for the windows'
// places and processes, its monitors (j/monitors) for the part of each that windows may cover,
// and dispatchers by window address for placing them. Hyprland takes one request per
// connection. It keeps minimized and maximized windows as the window protocol asks, so those
// requests go there; it tells of no idle inhibitor.
#pragma once
#include "host/wayland/compositor_control.h"

#include <map>
#include <memory>
#include <string>

namespace host { struct JsonValue; }

namespace host::wayland {

class HyprlandControl : public CompositorControl {
public:
    // The socket of the instance HYPRLAND_INSTANCE_SIGNATURE names ($XDG_RUNTIME_DIR/hypr/SIG/,
    // or /tmp/hypr/SIG/ of older versions); nothing without one.
    static std::unique_ptr<HyprlandControl> open();

    std::optional<std::vector<CompositorView>> views(Freshness freshness) override;
    bool place(const CompositorView& view, const platform::Rect& outer) override;
    bool set_minimized(const CompositorView&, bool) override { return false; }
    bool set_maximized(const CompositorView&, bool) override { return false; }
    std::optional<platform::Rect> usable_area(const std::string& output) override;
    bool idle_inhibited() override { return false; }
    int descriptor() const override { return -1; }
    bool take_events() override { return false; }

    // The windows of a j/clients answer, the monitors named by j/monitors (for the tests).
    static std::vector<CompositorView> views_of(const JsonValue& clients, const JsonValue& monitors);

private:
    HyprlandControl() = default;
    // One request on a connection of its own, and the whole answer.
    std::optional<std::string> ask(const std::string& request);

    std::string m_path;
    std::map<std::string, platform::Rect> m_areas; // by monitor name, as read last
};

} // namespace host::wayland
