// The client windows of a display whose window manager keeps no client list (twm, weston's X
// window manager): below each child of the root window, which is a frame, the first window
// that carries WM_STATE, as ICCCM says; without any window manager the mapped children
// themselves. Topmost first.
#pragma once
#include "host/x11/x11_connection.h"

#include <vector>

namespace host::x11 {

std::vector<xcb_window_t> icccm_clients(Connection& x);

} // namespace host::x11
