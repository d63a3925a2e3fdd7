// The desktop of other programs' windows: the top-level windows topmost first, the system
// commands posted to them, showing, hiding, placing, retitling and activating them, the
// active window and the metrics of the screen.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A top-level window of the desktop; 0 is no window. On X11 it is the client window's id.
using DesktopWindow = std::uint32_t;

// Window style bits, with the platform's numbers.
namespace ws {
constexpr std::uint32_t Popup = 0x80000000;
constexpr std::uint32_t Minimize = 0x20000000;
constexpr std::uint32_t Visible = 0x10000000;
constexpr std::uint32_t Disabled = 0x08000000;
constexpr std::uint32_t Maximize = 0x01000000;
constexpr std::uint32_t ThickFrame = 0x00040000; // a sizing border
} // namespace ws

// Pixels, relative to the top-left corner of the screen; right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Which parts of a window an enumeration reads (only those are asked of the server).
namespace field {
constexpr unsigned Title = 1, Class = 2, Style = 4, Rect = 8, Owner = 16, Pid = 32;
constexpr unsigned All = Title | Class | Style | Rect | Owner | Pid;
} // namespace field

struct WindowInfo {
    DesktopWindow id = 0;
    std::string title;      // UTF-8 bytes, whole
    std::string class_name; // the window class (on X11 the class part of WM_CLASS)
    std::uint32_t style = 0;
    Rect rect;               // the outer rectangle, frame and caption included
    DesktopWindow owner = 0; // the window it belongs to (a dialog's main window), or 0
    int pid = 0;             // the process that owns it, 0 when unknown
};

// The system commands (wParam of WM_SYSCOMMAND) the window functions post.
enum class SysCommand : std::uint32_t { Close = 0xF060, Minimize = 0xF020, Maximize = 0xF030, Restore = 0xF120 };

// ShowWindow's commands, with the platform's numbers; also the show commands of a start.
enum class ShowCommand : int { Hide = 0, Normal = 1, Minimized = 2, Maximized = 3, MinNoActive = 7 };

// GetSystemMetrics and the arrangement bottom, for the screen.
struct ScreenMetrics {
    int width = 640;  // SM_CXSCREEN
    int height = 480; // SM_CYSCREEN
    int frame_x = 4;  // SM_CXFRAME
    int frame_y = 4;  // SM_CYFRAME
    int caption = 20; // SM_CYCAPTION
    int min_width = 100; // SM_CXMIN
    int min_height = 27; // SM_CYMIN
    // The bottom edge of the usable screen area, recorded once when the desktop was opened.
    int arrangement_bottom = 480;
};

// What some desktops cannot do to other programs' windows: a Wayland compositor without an
// interface for placing them, or for retitling them.
enum class Ability { Place, Retitle };

// What the compositor lists for NewLark's own main window, on a desktop whose window ids a
// program cannot learn for its own windows.
struct OwnWindowKey {
    std::string class_name; // the X class under XWayland ("Peanuts24")
    std::string app_id;     // the app id when drawn natively ("newlark")
    std::string title;
    int pid = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Whether the desktop can do this to other programs' windows (every desktop can do the
    // rest); true unless said otherwise.
    virtual bool can(Ability) const { return true; }

    // The top-level windows, topmost first, with the asked fields read. A window that goes
    // away while it is read is left out.
    virtual std::vector<WindowInfo> windows(unsigned fields) = 0;
    // One window's fields; nothing when it is gone.
    virtual std::optional<WindowInfo> window(DesktopWindow window, unsigned fields) = 0;
    // The topmost window whose asked fields satisfy match, 0 when none does. A desktop may
    // read no more windows than it needs; this one goes through windows().
    virtual DesktopWindow find(unsigned fields, const std::function<bool(const WindowInfo&)>& match);

    // Each action returns false when the window is gone; what the window does with a posted
    // command is up to its program, and the call does not wait for it.
    virtual bool post_syscommand(DesktopWindow window, SysCommand command) = 0;
    virtual bool show(DesktopWindow window, ShowCommand command) = 0;
    // Moves and sizes the outer rectangle, without changing the Z order or activating it.
    virtual bool set_position(DesktopWindow window, const Rect& rect) = 0;
    virtual bool set_title(DesktopWindow window, std::string_view title) = 0;
    // Brings the window to the top and makes it the active window.
    virtual bool activate(DesktopWindow window) = 0;
    // The active window, 0 when there is none.
    virtual DesktopWindow active_window() = 0;

    // The metrics of the screen: the monitor holding NewLark's main window.
    virtual ScreenMetrics metrics() = 0;
    // Names the window that stands for NewLark's main window (0: none), e.g. for an empty
    // title key and for choosing the screen.
    virtual void set_main_window(DesktopWindow window) = 0;
    virtual DesktopWindow main_window() const = 0;
    // Where a window id means nothing to the desktop (Wayland), the main window is found in
    // the desktop's list by what it lists of it, as soon as it appears; elsewhere this does
    // nothing.
    virtual void find_main_window(const OwnWindowKey&) {}

    // Applies a show command to the first top-level window of a process this program has
    // just started, as soon as it appears, waiting a few seconds at most.
    virtual void apply_show_command(int pid, ShowCommand command) = 0;
    // Whether show commands still wait for their windows.
    virtual bool show_commands_pending() const = 0;

    // For an event loop: a descriptor that becomes readable when the desktop has news (-1 when
    // there is none), and the call that handles what is waiting.
    virtual int descriptor() const = 0;
    virtual void handle_events() = 0;
    // Waits at most timeout_ms for a change of the desktop (windows coming, going, being hidden
    // or retitled), handling what arrives; true when something changed. Never polls the server.
    virtual bool wait_change(int timeout_ms) = 0;
    // Whether the desktop went away (the display's server died or could not be reached): no
    // window is found or changed any more, and a wait for a change would never end.
    virtual bool lost() const { return false; }
};

// BRINGWINFORTH over the desktop: an iconic window is restored (a DOS window, class "tty...",
// activated first); any other is brought to the top, and when it is disabled (busy with a
// dialog) the first enabled window it owns, directly or through its owners, is activated.
void bring_win_forth(Desktop& desktop, DesktopWindow window);

} // namespace platform
