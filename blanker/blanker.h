// BL-BLNK's clock and blank states: what each tick, input notification, click and key does.
// The window and the desktop sit behind BlankerHost, so the rules run without a display.
#pragma once
#include "blanker/clock_text.h"
#include "blanker/command_line.h"
#include "blanker/geometry.h"

#include <cstdint>

namespace blanker {

// The active window as the tick looks at it: a DOS application window has class "tty".
enum class ActiveWindow { Other, Dos, DosIconic };
// What the hook reported (the wParam of WM_USER).
enum class InputKind { Other = 0, MouseMove = 1 };
enum class Erase { No, Yes };
// What a paint draws.
enum class PaintContent { Nothing, Greeting, Text };

class BlankerHost {
public:
    virtual ~BlankerHost() = default;
    // Timer 1, restarted with a period in milliseconds; false when it could not be started.
    virtual bool start_timer(std::uint32_t milliseconds) = 0;
    virtual void stop_timer() = 0;
    // QUERYACTIVITY(1, value): the idle seconds before value is added.
    virtual std::uint32_t query_activity(std::uint32_t value) = 0;
    // QUERYACTIVITY(0, on): the hook's notifications on or off.
    virtual void set_notifications(bool on) = 0;
    virtual ActiveWindow active_window() = 0;
    // A full-screen window on some monitor, or an inhibition held by another program.
    virtual bool blanking_inhibited() = 0;
    // Counts as input: the idle time starts again from 0.
    virtual void reset_idle() = 0;
    // Pointer to the bottom right corner and hidden; the window covers every monitor, black,
    // above every other window, shown without being activated.
    virtual void cover_screen() = 0;
    // Pointer shown again; the window back at its place and size at the bottom of the
    // Z-order, shown without activation or hidden.
    virtual void uncover_screen(const Rect& clock, bool shown) = 0;
    virtual void repaint(Erase erase) = 0;
    // The launcher: FINDBAYLARKWINDOW(0), BRINGWINFORTH, IGNITEBAYLARK(""), and BL-INFO.
    virtual std::uint32_t find_baylark_window() = 0;
    virtual void bring_win_forth(std::uint32_t window) = 0;
    virtual void ignite_baylark() = 0;
    virtual void start_info() = 0;
};

class Blanker {
public:
    Blanker(BlankerHost& host, const BlankerSettings& settings, ClockMode mode, const ClockGeometry& geometry);

    // Start: timer 1 with the mode's period.
    void start();
    void on_tick();
    // WM_USER from the hook.
    void on_input(InputKind kind);
    void on_left_double_click();
    // A right click or the space bar: the next clock mode.
    void on_next_mode();
    void on_right_double_click();
    // WM_MOVE while not blanked: the new client position.
    void on_move(int client_x, int client_y);
    // WM_DESTROY.
    void on_destroy();

    PaintContent paint_content() const;
    bool blanked() const { return m_blanked; }
    ClockMode mode() const { return m_mode; }
    int period() const { return tick_period(m_mode); }
    const Rect& clock_rect() const { return m_clock; }
    const ClockGeometry& geometry() const { return m_geometry; }
    bool clock_shown() const { return m_settings.clock_shown; }
    int mouse_moves() const { return m_moves; }

private:
    void blank();
    void unblank();
    void restart_clock_timer();

    BlankerHost& m_host;
    BlankerSettings m_settings;
    ClockMode m_mode;
    ClockGeometry m_geometry;
    Rect m_clock;
    bool m_blanked = false;
    bool m_blank_timer = false;
    int m_moves = 0;
};

} // namespace blanker
