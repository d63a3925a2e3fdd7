// libwayland-client, as this program calls it: every function the protocol code and the
// desktop use goes to the library loaded at the first connection (wayland_library.cpp), so
// that a program that never talks to a compositor does not load it at start. Include this
// before any generated protocol header.
#pragma once

#define wl_proxy_marshal_flags baylark_wl_proxy_marshal_flags
#define wl_proxy_add_listener baylark_wl_proxy_add_listener
#define wl_proxy_destroy baylark_wl_proxy_destroy
#define wl_proxy_set_user_data baylark_wl_proxy_set_user_data
#define wl_proxy_get_user_data baylark_wl_proxy_get_user_data
#define wl_proxy_get_version baylark_wl_proxy_get_version
#define wl_proxy_get_id baylark_wl_proxy_get_id
#define wl_proxy_get_class baylark_wl_proxy_get_class
#define wl_display_connect baylark_wl_display_connect
#define wl_display_disconnect baylark_wl_display_disconnect
#define wl_display_get_fd baylark_wl_display_get_fd
#define wl_display_dispatch baylark_wl_display_dispatch
#define wl_display_dispatch_pending baylark_wl_display_dispatch_pending
#define wl_display_get_error baylark_wl_display_get_error
#define wl_display_flush baylark_wl_display_flush
#define wl_display_roundtrip baylark_wl_display_roundtrip
#define wl_display_prepare_read baylark_wl_display_prepare_read
#define wl_display_cancel_read baylark_wl_display_cancel_read
#define wl_display_read_events baylark_wl_display_read_events

#include <wayland-client.h>

namespace host::wayland {

// Loads libwayland-client once; false when it is not installed (then nothing connects).
bool load_wayland_library();

} // namespace host::wayland
