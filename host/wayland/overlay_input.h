// Keyboard and mouse input of the whole desktop switched off and on, on a Wayland compositor:
// off puts a transparent overlay surface (wlr-layer-shell, overlay layer) on every output that
// takes the pointer and, exclusively, the keyboard; on takes them away. The compositor takes
// them away too when the program ends or dies, since they belong to its connection.
#pragma once
#include "host/wayland/wayland_connection.h"
#include "platform/input.h"

#include <functional>
#include <string>
#include <vector>

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace host::wayland {

class OverlayInput : public platform::Input {
public:
    explicit OverlayInput(Connection& connection);
    ~OverlayInput() override;
    OverlayInput(const OverlayInput&) = delete;
    OverlayInput& operator=(const OverlayInput&) = delete;

    bool enable(bool on) override;
    bool enabled() const override { return m_surfaces.empty(); }

    // Told when input could not be switched off (no overlay layer, a surface refused); input
    // then stays on and the run goes on.
    void on_failure(std::function<void(const std::string&)> report) { m_report = std::move(report); }

    // Called by the listeners.
    struct Surface {
        OverlayInput* owner = nullptr;
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        wl_buffer* buffer = nullptr;
        std::uint32_t width = 0, height = 0;
        bool configured = false, closed = false;
    };
    void configured(Surface& s, std::uint32_t serial, std::uint32_t width, std::uint32_t height);

private:
    void release();
    void fail(const std::string& problem);

    Connection& m_conn;
    zwlr_layer_shell_v1* m_shell = nullptr;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
    std::function<void(const std::string&)> m_report;
};

// A buffer of the compositor's shared memory holding width × height pixels of ARGB, all
// transparent black; nothing when the memory cannot be had.
wl_buffer* transparent_buffer(Connection& connection, std::uint32_t width, std::uint32_t height);

} // namespace host::wayland
