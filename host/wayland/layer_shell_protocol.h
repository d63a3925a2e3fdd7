// The generated layer-shell protocol, readable as C++: one of its arguments is named
// "namespace".
#pragma once
#include "host/wayland/wayland_client.h"

#define namespace layer_namespace
#include "wlr-layer-shell-client.h"
#undef namespace
