// The generated layer-shell protocol, readable as C++ (one of its arguments is named
// "namespace"), and the overlay surface this program puts over a whole output.
#pragma once
#include "host/wayland/wayland_client.h"

#include <cstdint>

#define namespace layer_namespace
#include "wlr-layer-shell-client.h"
#undef namespace

namespace host::wayland {

// A surface on the overlay layer of the output, covering all of it and the bars, set up with
// its listener and committed without a buffer: its configure comes next.
inline zwlr_layer_surface_v1* cover_output(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
                                           const char* name, std::uint32_t keyboard,
                                           const zwlr_layer_surface_v1_listener* listener, void* data)
{
    zwlr_layer_surface_v1* layer =
        zwlr_layer_shell_v1_get_layer_surface(shell, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, name);
    zwlr_layer_surface_v1_add_listener(layer, listener, data);
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, keyboard);
    wl_surface_commit(surface);
    return layer;
}

} // namespace host::wayland
