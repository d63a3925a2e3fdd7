#include "host/wayland/overlay_input.h"

#include "host/wayland/layer_shell_protocol.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>

namespace host::wayland {
namespace {

constexpr std::uint32_t LayerShellVersion = 3;
constexpr int ConfigureWaitMs = 2000;

void on_configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    auto& s = *static_cast<OverlayInput::Surface*>(data);
    s.owner->configured(s, serial, width, height);
}
void on_closed(void* data, zwlr_layer_surface_v1*) { static_cast<OverlayInput::Surface*>(data)->closed = true; }
const zwlr_layer_surface_v1_listener LayerListener{on_configure, on_closed};

} // namespace

wl_buffer* transparent_buffer(Connection& connection, std::uint32_t width, std::uint32_t height)
{
    wl_shm* shm = connection.shm();
    if (!shm || width == 0 || height == 0) return nullptr;
    const std::size_t stride = std::size_t{width} * 4, size = stride * height;
    // A new file of that length reads as zeros: every pixel transparent, nothing to write.
    const int fd = ::memfd_create("baylark-overlay", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                  static_cast<int32_t>(stride), WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return buffer;
}

OverlayInput::OverlayInput(Connection& connection) : m_conn(connection) {}

OverlayInput::~OverlayInput()
{
    release();
    if (m_shell) zwlr_layer_shell_v1_destroy(m_shell);
}

void OverlayInput::fail(const std::string& problem)
{
    release();
    if (m_report) m_report("input stays on: " + problem);
}

void OverlayInput::configured(Surface& s, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    zwlr_layer_surface_v1_ack_configure(s.layer, serial);
    // A configure that changes nothing needs no new buffer.
    if (s.buffer && width == s.width && height == s.height) return;
    if (s.buffer) wl_buffer_destroy(s.buffer);
    s.width = width;
    s.height = height;
    s.buffer = transparent_buffer(m_conn, width, height);
    if (s.buffer) wl_surface_attach(s.surface, s.buffer, 0, 0);
    wl_surface_commit(s.surface);
    s.configured = true;
}

bool OverlayInput::enable(bool on)
{
    const bool was_on = enabled();
    if (on) {
        release();
        return was_on;
    }
    if (!was_on) return was_on;
    if (!m_shell) m_shell = static_cast<zwlr_layer_shell_v1*>(m_conn.bind(&zwlr_layer_shell_v1_interface, LayerShellVersion));
    wl_compositor* compositor = m_conn.compositor();
    if (!m_shell || !compositor || !m_conn.shm()) {
        fail("the compositor offers no overlay surfaces (wlr-layer-shell)");
        return was_on;
    }
    if (m_conn.outputs().empty()) {
        fail("the compositor has no output");
        return was_on;
    }
    for (const auto& o : m_conn.outputs()) {
        auto s = std::make_unique<Surface>();
        s->owner = this;
        s->surface = wl_compositor_create_surface(compositor);
        // The whole output, over the bars, with the keyboard all its own.
        s->layer = cover_output(m_shell, s->surface, o->output, "baylark-input-off",
                                ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE, &LayerListener, s.get());
        m_surfaces.push_back(std::move(s));
    }
    // Each surface is configured, answered with its transparent buffer, and mapped; then the
    // compositor has moved the keyboard and the pointer to them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConfigureWaitMs);
    auto all_configured = [this] {
        for (const auto& s : m_surfaces)
            if (!s->configured || s->closed) return false;
        return true;
    };
    m_conn.roundtrip();
    while (!all_configured() && !m_conn.broken() && std::chrono::steady_clock::now() < deadline) m_conn.wait(20);
    for (const auto& s : m_surfaces)
        if (!s->configured || s->closed || !s->buffer) {
            fail(s->closed ? "the compositor closed the overlay surface" : "the overlay surface was not shown");
            return was_on;
        }
    m_conn.roundtrip();
    return was_on;
}

void OverlayInput::release()
{
    if (m_surfaces.empty()) return;
    for (const auto& s : m_surfaces) {
        zwlr_layer_surface_v1_destroy(s->layer);
        wl_surface_destroy(s->surface);
        if (s->buffer) wl_buffer_destroy(s->buffer);
    }
    m_surfaces.clear();
    // A round trip: when this returns the compositor has let go, so input really is on.
    m_conn.roundtrip();
}

} // namespace host::wayland
