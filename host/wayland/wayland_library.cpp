// libwayland-client loaded at the first connection, and the calls of the protocol code handed
// to it. Requests are marshalled from the message's signature, as the library does for its own
// variadic entry point.
#include "host/wayland/wayland_client.h"

#include "ext-idle-notify-client.h"
#include "kde-idle-client.h"
#include "wlr-foreign-toplevel-client.h"
#include "host/wayland/layer_shell_protocol.h"
#include "xdg-output-client.h"
#include "xdg-shell-client.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstring>

namespace {

struct Library {
    bool tried = false;
    bool loaded = false;
    wl_proxy* (*marshal_array_flags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, wl_argument*);
    int (*add_listener)(wl_proxy*, void (**)(void), void*);
    void (*destroy)(wl_proxy*);
    void (*set_user_data)(wl_proxy*, void*);
    void* (*get_user_data)(wl_proxy*);
    uint32_t (*get_version)(wl_proxy*);
    uint32_t (*get_id)(wl_proxy*);
    const char* (*get_class)(wl_proxy*);
    wl_display* (*connect)(const char*);
    void (*disconnect)(wl_display*);
    int (*get_fd)(wl_display*);
    int (*dispatch)(wl_display*);
    int (*dispatch_pending)(wl_display*);
    int (*get_error)(wl_display*);
    int (*flush)(wl_display*);
    int (*roundtrip)(wl_display*);
    int (*prepare_read)(wl_display*);
    void (*cancel_read)(wl_display*);
    int (*read_events)(wl_display*);
};
// The one copy of the loaded library's entry points: the protocol code calls the functions
// below without any context to carry them.
Library lib;

constexpr int MaxArguments = 20; // the most arguments a message may carry

template <typename F> bool find(void* handle, const char* name, F& out)
{
    out = reinterpret_cast<F>(::dlsym(handle, name));
    return out != nullptr;
}

// Every interface whose requests this program sends, by name: a request's arguments are read
// by the signature of its message.
const wl_interface* const Interfaces[] = {
    &wl_display_interface, &wl_registry_interface, &wl_callback_interface, &wl_compositor_interface,
    &wl_shm_pool_interface, &wl_shm_interface, &wl_buffer_interface, &wl_surface_interface, &wl_seat_interface,
    &wl_pointer_interface, &wl_keyboard_interface, &wl_touch_interface, &wl_output_interface, &wl_region_interface,
    &xdg_wm_base_interface, &xdg_positioner_interface, &xdg_surface_interface, &xdg_toplevel_interface,
    &xdg_popup_interface, &zxdg_output_manager_v1_interface, &zxdg_output_v1_interface,
    &ext_idle_notifier_v1_interface, &ext_idle_notification_v1_interface, &org_kde_kwin_idle_interface,
    &org_kde_kwin_idle_timeout_interface, &zwlr_foreign_toplevel_manager_v1_interface,
    &zwlr_foreign_toplevel_handle_v1_interface, &zwlr_layer_shell_v1_interface, &zwlr_layer_surface_v1_interface,
};

const wl_interface* interface_named(const char* name)
{
    for (const wl_interface* i : Interfaces)
        if (std::strcmp(i->name, name) == 0) return i;
    return nullptr;
}

} // namespace

namespace host::wayland {

bool load_wayland_library()
{
    if (lib.tried) return lib.loaded;
    lib.tried = true;
    void* h = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    lib.loaded = find(h, "wl_proxy_marshal_array_flags", lib.marshal_array_flags) &&
                 find(h, "wl_proxy_add_listener", lib.add_listener) && find(h, "wl_proxy_destroy", lib.destroy) &&
                 find(h, "wl_proxy_set_user_data", lib.set_user_data) &&
                 find(h, "wl_proxy_get_user_data", lib.get_user_data) &&
                 find(h, "wl_proxy_get_version", lib.get_version) && find(h, "wl_proxy_get_id", lib.get_id) &&
                 find(h, "wl_proxy_get_class", lib.get_class) && find(h, "wl_display_connect", lib.connect) &&
                 find(h, "wl_display_disconnect", lib.disconnect) && find(h, "wl_display_get_fd", lib.get_fd) &&
                 find(h, "wl_display_dispatch", lib.dispatch) &&
                 find(h, "wl_display_dispatch_pending", lib.dispatch_pending) &&
                 find(h, "wl_display_get_error", lib.get_error) && find(h, "wl_display_flush", lib.flush) &&
                 find(h, "wl_display_roundtrip", lib.roundtrip) &&
                 find(h, "wl_display_prepare_read", lib.prepare_read) &&
                 find(h, "wl_display_cancel_read", lib.cancel_read) &&
                 find(h, "wl_display_read_events", lib.read_events);
    // The library stays loaded for the rest of the run: proxies may outlive any one user.
    return lib.loaded;
}

} // namespace host::wayland

extern "C" {

wl_proxy* baylark_wl_proxy_marshal_flags(wl_proxy* proxy, uint32_t opcode, const wl_interface* interface,
                                         uint32_t version, uint32_t flags, ...)
{
    const wl_interface* own = interface_named(lib.get_class(proxy));
    if (!own || opcode >= static_cast<uint32_t>(own->method_count)) return nullptr;
    wl_argument args[MaxArguments];
    std::va_list ap;
    va_start(ap, flags);
    int n = 0;
    for (const char* c = own->methods[opcode].signature; *c && n < MaxArguments; ++c) {
        switch (*c) {
        case 'i': args[n++].i = va_arg(ap, int32_t); break;
        case 'u': args[n++].u = va_arg(ap, uint32_t); break;
        case 'f': args[n++].f = va_arg(ap, wl_fixed_t); break;
        case 's': args[n++].s = va_arg(ap, const char*); break;
        case 'o': args[n++].o = va_arg(ap, wl_object*); break;
        case 'n': args[n++].o = va_arg(ap, wl_object*); break;
        case 'a': args[n++].a = va_arg(ap, wl_array*); break;
        case 'h': args[n++].h = va_arg(ap, int32_t); break;
        default: break; // "?" (nullable) and the version the message appeared in
        }
    }
    va_end(ap);
    return lib.marshal_array_flags(proxy, opcode, interface, version, flags, args);
}

int baylark_wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data)
{
    return lib.add_listener(proxy, implementation, data);
}
void baylark_wl_proxy_destroy(wl_proxy* proxy) { lib.destroy(proxy); }
void baylark_wl_proxy_set_user_data(wl_proxy* proxy, void* data) { lib.set_user_data(proxy, data); }
void* baylark_wl_proxy_get_user_data(wl_proxy* proxy) { return lib.get_user_data(proxy); }
uint32_t baylark_wl_proxy_get_version(wl_proxy* proxy) { return lib.get_version(proxy); }
uint32_t baylark_wl_proxy_get_id(wl_proxy* proxy) { return lib.get_id(proxy); }
const char* baylark_wl_proxy_get_class(wl_proxy* proxy) { return lib.get_class(proxy); }

wl_display* baylark_wl_display_connect(const char* name)
{
    return host::wayland::load_wayland_library() ? lib.connect(name) : nullptr;
}
void baylark_wl_display_disconnect(wl_display* d) { lib.disconnect(d); }
int baylark_wl_display_get_fd(wl_display* d) { return lib.get_fd(d); }
int baylark_wl_display_dispatch(wl_display* d) { return lib.dispatch(d); }
int baylark_wl_display_dispatch_pending(wl_display* d) { return lib.dispatch_pending(d); }
int baylark_wl_display_get_error(wl_display* d) { return lib.get_error(d); }
int baylark_wl_display_flush(wl_display* d) { return lib.flush(d); }
int baylark_wl_display_roundtrip(wl_display* d) { return lib.roundtrip(d); }
int baylark_wl_display_prepare_read(wl_display* d) { return lib.prepare_read(d); }
void baylark_wl_display_cancel_read(wl_display* d) { lib.cancel_read(d); }
int baylark_wl_display_read_events(wl_display* d) { return lib.read_events(d); }

} // extern "C"
