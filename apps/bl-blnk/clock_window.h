// The clock window "Baylark Clock" of class "BaylarkIsGreat": draws the clock or, while
// blanked, the black screen with the greeting box, and carries out what the blanker asks.
#pragma once
#include "blanker/blanker.h"
#include "blanker/greeting.h"
#include "script/intl_settings.h"
#include "x11_window_state.h"

#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace platform { class Profile; }
#ifdef BAYLARK_HAVE_WAYLAND_OVERLAY
namespace host::wayland { class BlankOverlay; class Connection; }
class QSocketNotifier;
#endif

namespace bl_blnk {

struct ClockOptions {
    blanker::BlankerSettings settings;
    int second_ms = 1000; // how long one of the blanker's seconds lasts (shortened for tests)
};

class ClockWindow : public QWidget, public blanker::BlankerHost {
public:
    ClockWindow(const ClockOptions& options, platform::Profile& profile);
    ~ClockWindow() override;

    // Steps 6-8 of the start: place and show the clock, start timer 1, notifications go to
    // the BL-DLL window.
    void start(std::uint32_t dll_window);
    // WM_USER from the hook, wParam 1 for a mouse movement.
    void hook_notification(bool mouse_move);
    // Input reported by the activity source (or SimulateUserActivity): the idle time restarts.
    void note_input();
    std::function<bool()> inhibited_elsewhere; // a held D-Bus inhibition
    blanker::Blanker& model() { return m_model; }
    // The text the clock shows now (mode and "intl" settings applied).
    std::string clock_line() const;
    // WM_WININICHANGE: the profile changed.
    void profile_changed();

    // BlankerHost
    bool start_timer(std::uint32_t milliseconds) override;
    void stop_timer() override;
    std::uint32_t query_activity(std::uint32_t value) override;
    void set_notifications(bool on) override;
    blanker::ActiveWindow active_window() override;
    bool blanking_inhibited() override;
    void reset_idle() override;
    void cover_screen() override;
    void uncover_screen(const blanker::Rect& clock, bool shown) override;
    void repaint(blanker::Erase erase) override;
    std::uint32_t find_baylark_window() override;
    void bring_win_forth(std::uint32_t window) override;
    void ignite_baylark() override;
    void start_info() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void read_intl();
    void cover_monitors();
    QRect all_monitors() const;
    // Where the window is on the screen as the server has it.
    QRect screen_rect() const;
    void keep_covering();
    void place_greeting();
    // The greeting box, drawn by a painter whose origin lies at the given place of the desktop.
    void paint_greeting(class QPainter& p, QPoint origin);
    // Drawn natively on Wayland, the black screen is an overlay the compositor keeps above
    // everything on every output; true when it covers them.
    bool cover_with_overlay();
    bool overlay_shown() const;
    void overlay_hide();
    blanker::ClockGeometry compute_geometry();

    ClockOptions m_options;
    platform::Profile& m_profile;
    QFont m_font;
    int m_char_width = 8, m_char_height = 16;
    blanker::Blanker m_model;
    script::IntlSettings m_intl;
    blanker::GreetingRandom m_random;
    std::string m_greeting;
    QRect m_greeting_box;
    QPoint m_greeting_origin; // the window's place on the screen the greeting was last drawn for
    mutable X11WindowState m_x11;
    QTimer m_timer;
    QElapsedTimer m_since_tick;
    qint64 m_carry_ms = 0;
    std::uint32_t m_dll_window = 0;
    bool m_inverted = false;
    int m_cover_requests = 0;
    bool m_pressed = false;
    QPoint m_press_at;
#ifdef BAYLARK_HAVE_WAYLAND_OVERLAY
    std::unique_ptr<host::wayland::Connection> m_wayland;
    std::unique_ptr<host::wayland::BlankOverlay> m_overlay;
    std::unique_ptr<QSocketNotifier> m_wayland_events;
#endif
};

} // namespace bl_blnk
