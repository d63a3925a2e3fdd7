// What BL-BLNK asks of the X server beyond Qt: the EWMH states of its own window (full
// screen, above the others) and whether another window on any monitor is full screen.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace bl_blnk {

// A window's place on the screen, in root coordinates, as the server holds it.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct MonitorEdges {
    int top = 0, bottom = 0, left = 0, right = 0; // monitor indices, as _NET_WM_FULLSCREEN_MONITORS takes them
};

class X11WindowState {
public:
    // Works on the display Qt opened; does nothing without an X11 connection.
    X11WindowState();
    bool available() const { return m_connection != nullptr; }
    // Adds or removes _NET_WM_STATE_FULLSCREEN and _NET_WM_STATE_ABOVE: through the window
    // manager for a mapped window, on the property itself for an unmapped one.
    void set_fullscreen_above(std::uint32_t window, bool on, bool mapped);
    // Spreads the full-screen window over the monitors (_NET_WM_FULLSCREEN_MONITORS).
    void set_fullscreen_monitors(std::uint32_t window, const MonitorEdges& edges);
    // A managed window other than own that is full screen.
    bool other_fullscreen_window(std::uint32_t own);
    // The centre of the first managed window of the class (WM_CLASS's class part), in root
    // coordinates; false when there is none.
    bool window_centre_of_class(const char* class_name, int& x, int& y);
    // Where the window is now, as the server has it (the toolkit's own record can lag behind
    // what the window manager did); false without a connection or for a window gone.
    bool root_rect(std::uint32_t window, ScreenRect& rect);
    // The class of the active window and whether it is iconic.
    struct Active {
        bool any = false;
        bool tty = false;
        bool iconic = false;
    };
    Active active_window();

private:
    std::uint32_t atom(const char* name);
    std::vector<std::uint32_t> atoms_property(std::uint32_t window, std::uint32_t property, std::uint32_t type);
    // A 32-bit client message about the window, sent to the root for the window manager.
    void send_to_window_manager(std::uint32_t window, std::uint32_t type, const std::array<std::uint32_t, 5>& data);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_state = 0, m_fullscreen = 0, m_above = 0, m_client_list = 0, m_monitors = 0,
                  m_active = 0, m_hidden = 0, m_wm_state = 0;
};

} // namespace bl_blnk
