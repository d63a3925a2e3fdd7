/*
 * Covers each output with a layer-shell surface whose pixels the caller's painter fills. show()
 * creates one Surface per output but paints nothing: the size comes later, with the configure
 * event that leads through configured() to paint(). paint() gets a freshly painted shared-memory
 * buffer, commits it and keeps it in the Surface until the next one takes its place. The list of
 * surfaces is also the shown state, so hide() ends by emptying it.
 */
#include "host/wayland/blank_overlay.h"

#include "host/wayland/layer_shell_protocol.h"

#include <sys/mman.h>
#include <unistd.h>

namespace host::wayland {

// One output's overlay. Its address is the layer listener's user data, so it is held by unique_ptr
// and stays put when the vector of surfaces grows.
struct BlankOverlay::Surface {
    BlankOverlay* owner = nullptr;
    Output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_buffer* buffer = nullptr; // the one shown
    std::uint32_t width = 0, height = 0;
};

namespace {

constexpr std::uint32_t LayerShellVersion = 3;

void on_configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    auto& s = *static_cast<BlankOverlay::Surface*>(data);
    s.owner->configured(s, serial, width, height);
}
void on_closed(void*, zwlr_layer_surface_v1*) {}
const zwlr_layer_surface_v1_listener LayerListener{on_configure, on_closed};

void on_enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t)
{
    static_cast<BlankOverlay*>(data)->pointer_entered(serial);
}
// The empty handlers have to be there: libwayland aborts the program when an event arrives whose
// listener entry is null.
void on_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void on_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void on_button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void on_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void on_frame(void*, wl_pointer*) {}
void on_axis_source(void*, wl_pointer*, std::uint32_t) {}
void on_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void on_axis_discrete(void*, wl_pointer*, std::uint32_t, int32_t) {}
void on_axis_value120(void*, wl_pointer*, std::uint32_t, int32_t) {}
const wl_pointer_listener PointerListener{on_enter,       on_leave,     on_motion,        on_button,       on_axis,
                                          on_frame,       on_axis_source, on_axis_stop, on_axis_discrete, on_axis_value120};

// A buffer of the compositor's shared memory, painted by the painter before it is handed over.
wl_buffer* painted_buffer(Connection& c, const BlankOverlay::Canvas& place, const BlankOverlay::Painter& painter)
{
    wl_shm* shm = c.shm();
    if (!shm || place.width <= 0 || place.height <= 0) return nullptr;
    // Four bytes a pixel and no padding: 1920 × 1080 gives a stride of 7680 and a size of 8294400
    // bytes.
    const int stride = place.width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(place.height);
    const int fd = ::memfd_create("baylark-blank", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* pixels = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    BlankOverlay::Canvas canvas = place;
    canvas.pixels = static_cast<std::uint32_t*>(pixels);
    canvas.stride = stride;
    // Without a painter the pixels keep the zeros of a freshly sized memfd, which in ARGB is fully
    // transparent, not black.
    if (painter) painter(canvas);
    ::munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, place.width, place.height, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, so the pool and the
    // descriptor can go before the buffer is ever attached.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return buffer;
}

} // namespace

BlankOverlay::BlankOverlay(Connection& connection) : m_conn(connection) {}

BlankOverlay::~BlankOverlay()
{
    hide();
    if (m_pointer) wl_pointer_destroy(m_pointer);
    if (m_shell) zwlr_layer_shell_v1_destroy(m_shell);
}

bool BlankOverlay::available()
{
    // Bound at the first call and kept; when the bind gives nothing, the next call tries again.
    if (!m_shell) m_shell = static_cast<zwlr_layer_shell_v1*>(m_conn.bind(&zwlr_layer_shell_v1_interface, LayerShellVersion));
    return m_shell && m_conn.compositor() && m_conn.shm();
}

bool BlankOverlay::show(Painter painter)
{
    m_painter = std::move(painter);
    // While shown, a new painter only repaints: the surfaces stay, so no output is uncovered in
    // between. A surface still waiting for its size uses the new painter when its configure event
    // comes.
    if (shown()) {
        repaint();
        return true;
    }
    if (!available()) return false;
    // Over the overlay the pointer is hidden (a seat without one must not be asked for it).
    if (!m_pointer && m_conn.seat() && (m_conn.seat_capabilities() & WL_SEAT_CAPABILITY_POINTER)) {
        m_pointer = wl_seat_get_pointer(m_conn.seat());
        wl_pointer_add_listener(m_pointer, &PointerListener, this);
    }
    for (const auto& o : m_conn.outputs()) {
        auto s = std::make_unique<Surface>();
        s->owner = this;
        s->output = o.get();
        s->surface = wl_compositor_create_surface(m_conn.compositor());
        // The keys stay with the window that has them, as under a blanking window that is
        // shown without being activated.
        s->layer = cover_output(m_shell, s->surface, o->output, "baylark-blank",
                                ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE, &LayerListener, s.get());
        m_surfaces.push_back(std::move(s));
    }
    wl_display_flush(m_conn.display());
    return true;
}

void BlankOverlay::configured(Surface& s, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    // Acknowledged before paint() commits, because the protocol wants the configure acknowledged
    // before the commit that answers it.
    zwlr_layer_surface_v1_ack_configure(s.layer, serial);
    // A repeated size keeps the current buffer. Without a buffer it paints even at an unchanged
    // size, which covers an earlier paint that failed.
    if (s.buffer && width == s.width && height == s.height) return;
    s.width = width;
    s.height = height;
    paint(s);
}

void BlankOverlay::paint(Surface& s)
{
    const Canvas place{s.output->x, s.output->y, static_cast<int>(s.width), static_cast<int>(s.height), nullptr, 0};
    wl_buffer* buffer = painted_buffer(m_conn, place, m_painter);
    // A zero size, no shared memory or a failed allocation leaves the surface as it was, old
    // buffer included.
    if (!buffer) return;
    wl_surface_attach(s.surface, buffer, 0, 0);
    wl_surface_damage(s.surface, 0, 0, place.width, place.height);
    wl_surface_commit(s.surface);
    // The compositor holds what was committed; the old buffer is not needed any more.
    if (s.buffer) wl_buffer_destroy(s.buffer);
    s.buffer = buffer;
    wl_display_flush(m_conn.display());
}

void BlankOverlay::repaint()
{
    // A surface without a buffer has not been painted yet, perhaps for want of a size, and is left
    // to its next configure event.
    for (const auto& s : m_surfaces)
        if (s->buffer) paint(*s);
}

void BlankOverlay::pointer_entered(std::uint32_t serial)
{
    // A null cursor surface hides the pointer. The compositor honours the request only with the
    // serial of the enter event, so it is made anew at each entry.
    if (m_pointer && shown()) wl_pointer_set_cursor(m_pointer, serial, nullptr, 0, 0);
}

void BlankOverlay::hide()
{
    for (const auto& s : m_surfaces) {
        // The layer role goes before the surface it belongs to, and the buffer last, when no
        // surface shows it any more.
        zwlr_layer_surface_v1_destroy(s->layer);
        wl_surface_destroy(s->surface);
        if (s->buffer) wl_buffer_destroy(s->buffer);
    }
    if (!m_surfaces.empty()) wl_display_flush(m_conn.display());
    m_surfaces.clear();
}

} // namespace host::wayland
