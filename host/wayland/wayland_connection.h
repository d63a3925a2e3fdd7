// The program's connection to the Wayland compositor: opened from WAYLAND_DISPLAY, the global
// interfaces it offers, the first seat, the outputs with their place in the layout (through
// xdg-output where offered), and the reading and dispatching of what arrives.
#pragma once
#include "host/wayland/wayland_client.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace host::wayland {

struct Global {
    std::uint32_t name = 0;
    std::string interface;
    std::uint32_t version = 0;
};

// An output (monitor) in layout coordinates.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    std::uint32_t global = 0;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // logical, as the layout places it
    int scale = 1;
    int mode_width = 0, mode_height = 0; // pixels, until xdg-output names the logical size
    bool logical = false;                // x, y, width and height came from xdg-output
};

class Connection {
public:
    // Connects to the compositor WAYLAND_DISPLAY names and reads its globals (the outputs'
    // places arrive with the next round trip); nothing when there is none, it cannot be
    // reached or libwayland-client is not installed.
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return m_display; }
    int descriptor() const;
    bool broken() const;

    const std::vector<Global>& globals() const { return m_globals; }
    bool offers(std::string_view interface) const;
    // Binds the global of this interface at the highest version both sides know, or nothing.
    void* bind(const wl_interface* interface, std::uint32_t highest);
    std::uint32_t version_of(std::string_view interface) const;

    wl_seat* seat() const { return m_seat; }
    // The seat's capabilities as last told (WL_SEAT_CAPABILITY_POINTER, _KEYBOARD, _TOUCH).
    std::uint32_t seat_capabilities() const { return m_seat_capabilities; }
    void set_seat_capabilities(std::uint32_t capabilities) { m_seat_capabilities = capabilities; }
    wl_compositor* compositor();
    wl_shm* shm();
    // The outputs in the order the compositor announced them; changes arrive with the events.
    const std::vector<std::unique_ptr<Output>>& outputs() const { return m_outputs; }

    // Sends what is queued, reads what has arrived (without waiting) and dispatches it.
    void dispatch_pending();
    // Waits at most timeout_ms for something to arrive (on the connection, or on the other
    // descriptor when one is given), then dispatches what came; false when nothing came.
    bool wait(int timeout_ms, int other = -1);
    // Everything sent so far has been answered and its events dispatched.
    bool roundtrip();

    // Called by the listeners.
    void add_global(std::uint32_t name, const char* interface, std::uint32_t version);
    void remove_global(std::uint32_t name);

private:
    Connection() = default;
    void add_output(std::uint32_t name, std::uint32_t version);
    void watch_output(Output& output);
    bool read_available(int timeout_ms, int other);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    std::uint32_t m_seat_capabilities = 0;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zxdg_output_manager_v1* m_xdg_outputs = nullptr;
    std::vector<Global> m_globals;
    std::vector<std::unique_ptr<Output>> m_outputs;
};

} // namespace host::wayland
