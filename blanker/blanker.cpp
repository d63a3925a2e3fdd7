#include "blanker/blanker.h"

namespace blanker {

namespace {
// The first six mouse moves after blanking are ignored; the seventh brings the screen back.
constexpr int MovesToWake = 7;
constexpr std::uint32_t BlankPeriodMs = 60000;
} // namespace

Blanker::Blanker(BlankerHost& host, const BlankerSettings& settings, ClockMode mode, const ClockGeometry& geometry)
    : m_host(host), m_settings(settings), m_mode(settings.clock_shown ? mode : ClockMode::Version),
      m_geometry(geometry), m_clock(geometry.window)
{
}

void Blanker::start() { restart_clock_timer(); }

void Blanker::restart_clock_timer() { m_host.start_timer(static_cast<std::uint32_t>(period()) * 1000); }

void Blanker::on_tick()
{
    const ActiveWindow active = m_host.active_window();
    if (active == ActiveWindow::DosIconic) return;
    if (m_blanked) {
        m_host.repaint(Erase::Yes); // the greeting box moves
        return;
    }
    const std::uint32_t idle = m_host.query_activity(static_cast<std::uint32_t>(period()));
    const std::uint32_t threshold = m_settings.threshold_seconds();
    // While a full-screen window or an inhibition holds the screen, every tick counts as
    // activity, so the whole idle time runs again from the last tick that saw it held.
    if (threshold != 0 && m_host.blanking_inhibited()) {
        m_host.reset_idle();
    } else if (threshold != 0 && idle >= threshold) {
        if (active == ActiveWindow::Dos) return;
        blank();
        return;
    }
    if (m_mode != ClockMode::Version) m_host.repaint(Erase::No);
}

void Blanker::blank()
{
    m_blanked = true;
    m_host.cover_screen();
    m_host.set_notifications(true);
    m_host.stop_timer();
    m_blank_timer = m_host.start_timer(BlankPeriodMs);
    m_moves = 0;
}

void Blanker::on_input(InputKind kind)
{
    if (!m_blanked) return;
    if (kind == InputKind::MouseMove && ++m_moves < MovesToWake) return;
    unblank();
}

void Blanker::unblank()
{
    m_blanked = false;
    m_host.set_notifications(false);
    m_host.stop_timer();
    m_blank_timer = false;
    restart_clock_timer();
    m_host.uncover_screen(m_clock, m_settings.clock_shown);
}

void Blanker::on_left_double_click()
{
    if (m_blanked) return;
    if (const std::uint32_t w = m_host.find_baylark_window()) m_host.bring_win_forth(w);
    else m_host.ignite_baylark();
}

void Blanker::on_next_mode()
{
    if (m_blanked) return;
    m_mode = next_mode(m_mode);
    restart_clock_timer();
    m_host.repaint(Erase::Yes);
}

void Blanker::on_right_double_click()
{
    if (m_blanked) return;
    // Together with the mode change of the double-click's first click, the mode goes round
    // to where it was.
    m_mode = next_mode(m_mode);
    m_host.start_info();
    on_next_mode();
}

void Blanker::on_move(int client_x, int client_y)
{
    if (m_blanked) return;
    m_clock.x = remembered_position(client_x, m_geometry.border_x, m_geometry.free_width);
    m_clock.y = remembered_position(client_y, m_geometry.border_y, m_geometry.free_height);
}

void Blanker::on_destroy()
{
    m_host.stop_timer();
    if (m_blanked) {
        m_blanked = false;
        m_host.uncover_screen(m_clock, false);
    }
}

PaintContent Blanker::paint_content() const
{
    if (m_blanked) return m_blank_timer ? PaintContent::Greeting : PaintContent::Nothing;
    return PaintContent::Text;
}

} // namespace blanker
