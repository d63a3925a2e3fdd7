#include "host/wayland/wayland_connection.h"

#include "xdg-output-client.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host::wayland {
namespace {

constexpr std::uint32_t SeatVersion = 5, OutputVersion = 4, XdgOutputVersion = 3;
constexpr std::uint32_t CompositorVersion = 4, ShmVersion = 1;

void on_global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version)
{
    static_cast<Connection*>(data)->add_global(name, interface, version);
}
void on_global_remove(void* data, wl_registry*, std::uint32_t name) { static_cast<Connection*>(data)->remove_global(name); }
const wl_registry_listener RegistryListener{on_global, on_global_remove};

void on_seat_capabilities(void* data, wl_seat*, std::uint32_t capabilities)
{
    static_cast<Connection*>(data)->set_seat_capabilities(capabilities);
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener SeatListener{on_seat_capabilities, on_seat_name};

Output& output_of(void* data) { return *static_cast<Output*>(data); }

void on_output_geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                        int32_t)
{
    Output& o = output_of(data);
    if (!o.logical) {
        o.x = x;
        o.y = y;
    }
}
void on_output_mode(void* data, wl_output*, std::uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    Output& o = output_of(data);
    o.mode_width = width;
    o.mode_height = height;
}
void on_output_done(void* data, wl_output*)
{
    // Without xdg-output the logical size is the mode's divided by the scale.
    Output& o = output_of(data);
    if (o.logical) return;
    o.width = o.mode_width / std::max(1, o.scale);
    o.height = o.mode_height / std::max(1, o.scale);
}
void on_output_scale(void* data, wl_output*, int32_t factor) { output_of(data).scale = std::max(1, factor); }
void on_output_name(void* data, wl_output*, const char* name) { output_of(data).name = name; }
void on_output_description(void*, wl_output*, const char*) {}
const wl_output_listener OutputListener{on_output_geometry, on_output_mode,  on_output_done,
                                        on_output_scale,    on_output_name,  on_output_description};

void on_logical_position(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    Output& o = output_of(data);
    o.logical = true;
    o.x = x;
    o.y = y;
}
void on_logical_size(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    Output& o = output_of(data);
    o.logical = true;
    o.width = width;
    o.height = height;
}
void on_xdg_done(void*, zxdg_output_v1*) {}
void on_xdg_name(void* data, zxdg_output_v1*, const char* name) { output_of(data).name = name; }
void on_xdg_description(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener XdgOutputListener{on_logical_position, on_logical_size, on_xdg_done, on_xdg_name,
                                                on_xdg_description};

} // namespace

std::unique_ptr<Connection> Connection::open()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<Connection> c(new Connection);
    c->m_display = display;
    c->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(c->m_registry, &RegistryListener, c.get());
    // The globals; the first events of what was bound for them (the outputs' places) come with
    // the next round trip, which the users make when they have bound what they need as well.
    if (!c->roundtrip()) return nullptr;
    return c;
}

Connection::~Connection()
{
    for (const auto& o : m_outputs) {
        if (o->xdg) zxdg_output_v1_destroy(o->xdg);
        wl_output_destroy(o->output);
    }
    if (m_xdg_outputs) zxdg_output_manager_v1_destroy(m_xdg_outputs);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) wl_display_disconnect(m_display);
}

int Connection::descriptor() const { return wl_display_get_fd(m_display); }

bool Connection::broken() const { return wl_display_get_error(m_display) != 0; }

bool Connection::offers(std::string_view interface) const { return version_of(interface) != 0; }

std::uint32_t Connection::version_of(std::string_view interface) const
{
    for (const Global& g : m_globals)
        if (g.interface == interface) return g.version;
    return 0;
}

void* Connection::bind(const wl_interface* interface, std::uint32_t highest)
{
    for (const Global& g : m_globals)
        if (g.interface == interface->name)
            return wl_registry_bind(m_registry, g.name, interface, std::min(g.version, highest));
    return nullptr;
}

wl_compositor* Connection::compositor()
{
    if (!m_compositor) m_compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, CompositorVersion));
    return m_compositor;
}

wl_shm* Connection::shm()
{
    if (!m_shm) m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, ShmVersion));
    return m_shm;
}

void Connection::add_global(std::uint32_t name, const char* interface, std::uint32_t version)
{
    m_globals.push_back({name, interface, version});
    const std::string_view i = interface;
    if (i == wl_seat_interface.name && !m_seat) {
        m_seat = static_cast<wl_seat*>(wl_registry_bind(m_registry, name, &wl_seat_interface, std::min(version, SeatVersion)));
        wl_seat_add_listener(m_seat, &SeatListener, this);
    } else if (i == wl_output_interface.name) {
        add_output(name, version);
    } else if (i == zxdg_output_manager_v1_interface.name && !m_xdg_outputs) {
        m_xdg_outputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(m_registry, name, &zxdg_output_manager_v1_interface, std::min(version, XdgOutputVersion)));
        for (const auto& o : m_outputs) watch_output(*o);
    }
}

void Connection::remove_global(std::uint32_t name)
{
    m_globals.erase(std::remove_if(m_globals.begin(), m_globals.end(), [&](const Global& g) { return g.name == name; }),
                    m_globals.end());
    auto it = std::find_if(m_outputs.begin(), m_outputs.end(), [&](const auto& o) { return o->global == name; });
    if (it == m_outputs.end()) return;
    if ((*it)->xdg) zxdg_output_v1_destroy((*it)->xdg);
    wl_output_destroy((*it)->output);
    m_outputs.erase(it);
}

void Connection::add_output(std::uint32_t name, std::uint32_t version)
{
    auto o = std::make_unique<Output>();
    o->global = name;
    o->output = static_cast<wl_output*>(
        wl_registry_bind(m_registry, name, &wl_output_interface, std::min(version, OutputVersion)));
    wl_output_add_listener(o->output, &OutputListener, o.get());
    watch_output(*o);
    m_outputs.push_back(std::move(o));
}

void Connection::watch_output(Output& o)
{
    if (!m_xdg_outputs || o.xdg) return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(m_xdg_outputs, o.output);
    zxdg_output_v1_add_listener(o.xdg, &XdgOutputListener, &o);
}

bool Connection::read_available(int timeout_ms, int other)
{
    while (wl_display_prepare_read(m_display) != 0) wl_display_dispatch_pending(m_display);
    // A full socket is flushed as far as it goes; what is left goes with the next call.
    while (wl_display_flush(m_display) < 0 && errno == EAGAIN) {
        pollfd out{descriptor(), POLLOUT, 0};
        if (::poll(&out, 1, timeout_ms) <= 0) break;
    }
    pollfd in[2] = {{descriptor(), POLLIN, 0}, {other, POLLIN, 0}};
    int ready;
    do ready = ::poll(in, other >= 0 ? 2 : 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready > 0 && (in[0].revents & POLLIN)) wl_display_read_events(m_display);
    else wl_display_cancel_read(m_display);
    wl_display_dispatch_pending(m_display);
    return ready > 0;
}

void Connection::dispatch_pending() { read_available(0, -1); }

bool Connection::wait(int timeout_ms, int other) { return read_available(timeout_ms, other); }

bool Connection::roundtrip() { return wl_display_roundtrip(m_display) >= 0; }

} // namespace host::wayland
