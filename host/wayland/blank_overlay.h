// The blanker's black screen on a Wayland compositor, for a program that draws natively: an
// overlay surface (wlr-layer-shell, overlay layer) on every output, above every window and
// bar, that takes no keyboard and hides the pointer over it. What it shows is painted by the
// caller, into each output's pixels.
#pragma once
#include "host/wayland/wayland_connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace host::wayland {

class BlankOverlay {
public:
    // An output's place in the layout and its pixels: ARGB, premultiplied, width × height,
    // stride bytes a row.
    struct Canvas {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint32_t* pixels = nullptr;
        int stride = 0;
    };
    using Painter = std::function<void(const Canvas&)>;

    explicit BlankOverlay(Connection& connection);
    ~BlankOverlay();
    BlankOverlay(const BlankOverlay&) = delete;
    BlankOverlay& operator=(const BlankOverlay&) = delete;

    // Whether the compositor offers overlay surfaces.
    bool available();
    // Covers every output, each painted by the painter once it knows its size; false when the
    // compositor offers no overlay surfaces.
    bool show(Painter painter);
    // Paints every output again (the greeting moved).
    void repaint();
    void hide();
    bool shown() const { return !m_surfaces.empty(); }

    // Called by the listeners.
    struct Surface;
    void configured(Surface& s, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    void pointer_entered(std::uint32_t serial);

private:
    void paint(Surface& s);

    Connection& m_conn;
    zwlr_layer_shell_v1* m_shell = nullptr;
    wl_pointer* m_pointer = nullptr;
    Painter m_painter;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
};

} // namespace host::wayland
