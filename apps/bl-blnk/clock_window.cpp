#include "clock_window.h"

#include "blanker/blanker_strings.h"
#include "dll/bl_dll.h"
#include "host/host_locale.h"
#include "host/host_services.h"
#include "host/qt/text_codec.h"
#include "platform/profile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#ifdef BAYLARK_HAVE_WAYLAND_OVERLAY
#include "host/wayland/blank_overlay.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#endif

namespace bl_blnk {

namespace {
constexpr int Border = 1; // WS_BORDER: SM_CXBORDER and SM_CYBORDER
const QColor WindowColor = Qt::white;     // COLOR_WINDOW
const QColor WindowTextColor = Qt::black; // COLOR_WINDOWTEXT

// The display font and its metrics; all of the clock's geometry derives from them.
QFont display_font() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }
} // namespace

blanker::ClockGeometry ClockWindow::compute_geometry()
{
    QFontMetrics fm(m_font);
    m_char_width = std::max(1, fm.averageCharWidth());
    m_char_height = std::max(1, fm.height());
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect screen = s ? s->geometry() : QRect(0, 0, 640, 480);
    const int posx = platform::get_profile_int(m_profile, "NewLark", "ClkPosx", 1000);
    const int posy = platform::get_profile_int(m_profile, "NewLark", "ClkPosy", 1000);
    blanker::ClockGeometry g = blanker::clock_geometry(m_char_width, m_char_height, Border, Border, screen.width(),
                                                       screen.height(), posx, posy);
    return g;
}

// The clock's positions are relative to the primary monitor.
static QPoint screen_origin()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().topLeft() : QPoint();
}

static blanker::ClockMode start_mode(platform::Profile& profile, bool shown)
{
    if (!shown) return blanker::ClockMode::Version;
    return blanker::clock_mode_from(platform::get_profile_int(profile, "NewLark", "DspType", 2));
}

ClockWindow::ClockWindow(const ClockOptions& options, platform::Profile& profile)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_options(options), m_profile(profile),
      m_font(display_font()),
      m_model(*this, options.settings, start_mode(profile, options.settings.clock_shown), compute_geometry())
{
    setWindowTitle(host::qt::from_script(blanker::msg::load(blanker::msg::ClockTitle)));
    setAttribute(Qt::WA_ShowWithoutActivating); // SW_SHOWNA
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_model.on_tick(); });
    read_intl();
    // A monitor plugged in, taken away or changed while blanked: cover them all again.
    auto recover = [this] {
        m_cover_requests = 0;
        if (!m_model.blanked()) return;
        if (overlay_shown()) {
            // A new set of outputs: an overlay on each of them.
            overlay_hide();
            cover_with_overlay();
        } else {
            cover_monitors();
        }
    };
    auto watch = [this, recover](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, recover);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [watch, recover](QScreen* screen) {
        watch(screen);
        recover();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this, recover] { QTimer::singleShot(0, this, recover); });
}

ClockWindow::~ClockWindow() = default;

bool ClockWindow::overlay_shown() const
{
#ifdef BAYLARK_HAVE_WAYLAND_OVERLAY
    return m_overlay && m_overlay->shown();
#else
    return false;
#endif
}

void ClockWindow::overlay_hide()
{
#ifdef BAYLARK_HAVE_WAYLAND_OVERLAY
    if (m_overlay) m_overlay->hide();
#endif
}

bool ClockWindow::cover_with_overlay()
{
#ifdef BAYLARK_HAVE_WAYLAND_OVERLAY
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return false;
    if (!m_wayland) {
        m_wayland = host::wayland::Connection::open();
        if (!m_wayland) return false;
        m_overlay = std::make_unique<host::wayland::BlankOverlay>(*m_wayland);
        m_wayland->roundtrip(); // the outputs' places
        m_wayland_events = std::make_unique<QSocketNotifier>(m_wayland->descriptor(), QSocketNotifier::Read);
        connect(m_wayland_events.get(), &QSocketNotifier::activated, this, [this] { m_wayland->dispatch_pending(); });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { m_wayland->dispatch_pending(); });
    }
    // Black, with the greeting box where it lies on each output.
    return m_overlay->show([this](const host::wayland::BlankOverlay::Canvas& c) {
        QImage image(reinterpret_cast<uchar*>(c.pixels), c.width, c.height, c.stride, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(m_font);
        if (m_model.paint_content() == blanker::PaintContent::Greeting) paint_greeting(p, QPoint(c.x, c.y));
    });
#else
    return false;
#endif
}

void ClockWindow::read_intl()
{
    m_intl = script::read_intl(m_profile, host::locale_intl_defaults());
    m_intl.day_names = blanker::msg::load(blanker::msg::DayNames);
}

void ClockWindow::start(std::uint32_t dll_window)
{
    m_dll_window = dll_window;
    const blanker::Rect& r = m_model.clock_rect();
    const QPoint origin = screen_origin();
    setGeometry(origin.x() + r.x, origin.y() + r.y, r.width, r.height);
    setFixedSize(r.width, r.height);
    winId();
    if (m_options.settings.clock_shown) show();
    m_since_tick.start();
    m_model.start();
    INSTALLRECORD(1, dll_window);
    // The counter lives as long as the shared items: a blanker that ran before left its last
    // count there, which would blank the screen at the first tick. Starting the program is
    // input enough to count from 0.
    note_input();
}

void ClockWindow::hook_notification(bool mouse_move)
{
    m_model.on_input(mouse_move ? blanker::InputKind::MouseMove : blanker::InputKind::Other);
}

void ClockWindow::note_input()
{
    // What the journal hook does for each recorded event: the idle counter goes to 0 and,
    // with notifications on, the window hears of it.
    BLEVENTMSG event{0x0100, 0, 0, 0};
    DARECORDHOOK(0, 0, &event);
}

void ClockWindow::profile_changed()
{
    read_intl();
    m_inverted = false;
    update();
}

bool ClockWindow::start_timer(std::uint32_t milliseconds)
{
    // The blanker counts in seconds; a test may shorten them.
    const qint64 ms = static_cast<qint64>(milliseconds) * m_options.second_ms / 1000;
    m_timer.start(static_cast<int>(std::max<qint64>(1, ms)));
    m_since_tick.restart();
    m_carry_ms = 0;
    return m_timer.isActive();
}

void ClockWindow::stop_timer() { m_timer.stop(); }

std::uint32_t ClockWindow::query_activity(std::uint32_t)
{
    // The counter grows by the time that really passed since the previous tick, not by the
    // nominal period, so late ticks do not make it drift behind the input's real age.
    m_carry_ms += m_since_tick.restart();
    const qint64 seconds = m_carry_ms / m_options.second_ms;
    m_carry_ms -= seconds * m_options.second_ms;
    return QUERYACTIVITY(1, static_cast<std::uint32_t>(seconds));
}

void ClockWindow::set_notifications(bool on) { QUERYACTIVITY(0, on ? 1 : 0); }

blanker::ActiveWindow ClockWindow::active_window()
{
    const X11WindowState::Active a = m_x11.active_window();
    if (!a.tty) return blanker::ActiveWindow::Other;
    return a.iconic ? blanker::ActiveWindow::DosIconic : blanker::ActiveWindow::Dos;
}

bool ClockWindow::blanking_inhibited()
{
    if (inhibited_elsewhere && inhibited_elsewhere()) return true;
    return m_x11.other_fullscreen_window(static_cast<std::uint32_t>(winId()));
}

void ClockWindow::reset_idle() { note_input(); }

QRect ClockWindow::all_monitors() const
{
    QRect all;
    for (const QScreen* s : QGuiApplication::screens()) all = all.united(s->geometry());
    return all.isEmpty() ? QRect(0, 0, 640, 480) : all;
}

void ClockWindow::cover_monitors()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    MonitorEdges edges;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        const QRect t = screens[edges.top]->geometry(), b = screens[edges.bottom]->geometry(),
                    l = screens[edges.left]->geometry(), r = screens[edges.right]->geometry();
        if (g.top() < t.top()) edges.top = i;
        if (g.bottom() > b.bottom()) edges.bottom = i;
        if (g.left() < l.left()) edges.left = i;
        if (g.right() > r.right()) edges.right = i;
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(all_monitors());
    if (screens.size() > 1) m_x11.set_fullscreen_monitors(static_cast<std::uint32_t>(winId()), edges);
}

void ClockWindow::cover_screen()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect virt = s ? s->virtualGeometry() : QRect(0, 0, 640, 480);
    // A Wayland program cannot move the pointer; over the overlay it is hidden anyway.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) QCursor::setPos(virt.right(), virt.bottom());
    place_greeting();
    m_cover_requests = 0;
    setCursor(Qt::BlankCursor);
    if (cover_with_overlay()) return;
    // The clock's fixed size is lifted before the window manager hears of the full screen:
    // asked while the size hints still hold the clock's size, openbox put the window back to
    // it on the way.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const bool mapped = isVisible();
    m_x11.set_fullscreen_above(static_cast<std::uint32_t>(winId()), true, mapped);
    cover_monitors();
    show();
    raise();
    update();
    // The window manager settles the window in steps of its own, and the toolkit does not hear
    // of every one: the window's place is looked at again while they go on.
    for (int ms : {100, 400, 1000}) QTimer::singleShot(ms, this, [this] { keep_covering(); });
}

void ClockWindow::uncover_screen(const blanker::Rect& clock, bool shown)
{
    setCursor(Qt::CrossCursor);
    m_inverted = false;
    if (overlay_shown()) {
        overlay_hide();
        update();
        return;
    }
    m_x11.set_fullscreen_above(static_cast<std::uint32_t>(winId()), false, isVisible());
    const QPoint origin = screen_origin();
    setGeometry(origin.x() + clock.x, origin.y() + clock.y, clock.width, clock.height);
    setFixedSize(clock.width, clock.height);
    if (shown) {
        show();
        lower();
    } else {
        hide();
    }
    update();
}

void ClockWindow::repaint(blanker::Erase)
{
    if (m_model.blanked()) {
        place_greeting();
        // At each blank-timer tick the cover is checked again, with a fresh allowance.
        m_cover_requests = 0;
        keep_covering();
    }
#ifdef BAYLARK_HAVE_WAYLAND_OVERLAY
    if (overlay_shown()) m_overlay->repaint();
#endif
    update();
}

std::uint32_t ClockWindow::find_baylark_window() { return FINDBAYLARKWINDOW(0); }
void ClockWindow::bring_win_forth(std::uint32_t window) { BRINGWINFORTH(window); }
void ClockWindow::ignite_baylark() { IGNITEBAYLARK(""); }
void ClockWindow::start_info()
{
    // A dialog program shows its dialog whatever its show command; started hidden, BL-INFO
    // could never be seen, so it is started shown.
    DODARUNRUN(1, "BL-INFO.EXE", "", 0);
}

std::string ClockWindow::clock_line() const
{
    if (m_model.mode() == blanker::ClockMode::Version) return blanker::msg::load(blanker::msg::VersionText);
    host::HostClock clock;
    return blanker::clock_text(clock.local_time(), m_intl, m_model.mode());
}

void ClockWindow::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setFont(m_font);
    switch (m_model.paint_content()) {
    case blanker::PaintContent::Nothing:
        p.fillRect(rect(), Qt::black);
        return;
    case blanker::PaintContent::Greeting:
        p.fillRect(rect(), Qt::black);
        // The box's place is on the screen; the window's own origin is the server's, which the
        // toolkit's record of the window may not have caught up with yet.
        m_greeting_origin = screen_rect().topLeft();
        paint_greeting(p, m_greeting_origin);
        return;
    case blanker::PaintContent::Text: break;
    }
    const QColor back = m_inverted ? WindowTextColor : WindowColor;
    const QColor text = m_inverted ? WindowColor : WindowTextColor;
    p.fillRect(rect(), back);
    p.setPen(WindowTextColor);
    p.drawRect(rect().adjusted(0, 0, -1, -1)); // the border
    const QRect client = rect().adjusted(Border, Border, -Border, -Border);
    if (m_model.mode() == blanker::ClockMode::Seconds) {
        // Redrawn every second: a partial repaint (something moved over the clock) draws no
        // text and waits for the next tick, which repaints the whole clock.
        const QRect on_screen = screen() ? QRect(mapFromGlobal(screen()->virtualGeometry().topLeft()),
                                                 screen()->virtualGeometry().size())
                                         : rect();
        const QRect visible = client.intersected(on_screen);
        if (!event->rect().contains(visible)) {
            show();
            return;
        }
    }
    const std::string s = clock_line();
    p.setPen(text);
    p.drawText(client.adjusted(0, 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, host::qt::from_script(s));
}

void ClockWindow::place_greeting()
{
    // The greeting is read again for each place; the box goes on the monitor that holds
    // NewLark's main window, else the primary one. It moves only when placed (blanking, then
    // every minute), not at every expose.
    m_greeting = blanker::greeting_text(m_profile.get_string("NewLark", "Greeting", " "));
    const QScreen* s = QGuiApplication::primaryScreen();
    int nx = 0, ny = 0;
    if (m_x11.window_centre_of_class("Peanuts24", nx, ny))
        if (QScreen* holder = QGuiApplication::screenAt(QPoint(nx, ny))) s = holder;
    const QRect screen = s ? s->geometry() : QRect(0, 0, 640, 480);
    const blanker::Rect b = blanker::greeting_box(screen.width(), screen.height(), m_greeting.size(), m_char_width,
                                                  m_char_height, m_random);
    m_greeting_box = QRect(screen.x() + b.x, screen.y() + b.y, b.width, b.height);
}

void ClockWindow::paint_greeting(QPainter& p, QPoint origin)
{
    const QRect box = m_greeting_box.translated(-origin);
    const std::string& greeting = m_greeting;
    p.setBrush(QColor(0, 0, 255));
    p.setPen(Qt::black); // the default pen
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black); // the default text colour, on a transparent background
    p.setBrush(Qt::NoBrush);
    const QRect upper(box.x(), box.y(), box.width(), box.height() / 2);
    const QRect lower(box.x(), box.y() + box.height() / 2, box.width(), box.height() - box.height() / 2);
    p.drawText(upper, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, host::qt::from_script(greeting));
    p.drawText(lower, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
               host::qt::from_script(blanker::msg::load(blanker::msg::PressAnyKey)));
}

void ClockWindow::mousePressEvent(QMouseEvent* event)
{
    if (m_model.blanked()) {
        // The activity source reports this button too; this only makes sure a click on the
        // black window always brings the screen back.
        m_model.on_input(blanker::InputKind::Other);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_press_at = event->globalPosition().toPoint();
    } else if (event->button() == Qt::RightButton) {
        m_model.on_next_mode();
    }
}

void ClockWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_model.blanked()) return;
    // Dragging by the clock: the window manager moves it once the pointer really moves, so
    // that a double-click still reaches the clock.
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (event->globalPosition().toPoint() - m_press_at).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        if (windowHandle()) windowHandle()->startSystemMove();
    }
}

void ClockWindow::mouseReleaseEvent(QMouseEvent*) { m_pressed = false; }

void ClockWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (event->button() == Qt::LeftButton) m_model.on_left_double_click();
    else if (event->button() == Qt::RightButton) m_model.on_right_double_click();
}

void ClockWindow::keyPressEvent(QKeyEvent* event)
{
    if (m_model.blanked()) {
        m_model.on_input(blanker::InputKind::Other);
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) m_model.on_next_mode();
}

void ClockWindow::resizeEvent(QResizeEvent*) { keep_covering(); }

QRect ClockWindow::screen_rect() const
{
    ScreenRect r;
    if (!m_x11.root_rect(static_cast<std::uint32_t>(winId()), r)) return geometry();
    return QRect(r.x, r.y, r.width, r.height);
}

void ClockWindow::keep_covering()
{
    // A window manager without _NET_WM_FULLSCREEN_MONITORS fits a full-screen window to one
    // monitor; asked again once it has done so, it lets the window cover them all. A few
    // times per blank and per blank-timer tick at most, so as not to fight one that insists.
    // Where the window is, is asked of the server: the toolkit's record can hold a size or a
    // place the window manager has changed since. The overlay of a native blank covers alone.
    if (!m_model.blanked() || overlay_shown()) return;
    const QRect now = screen_rect();
    // Drawn while the window stood elsewhere (the server moves a window's picture with it, and
    // the toolkit only shows its buffer again): drawn again for its place now.
    if (now.topLeft() != m_greeting_origin) update();
    if (now == all_monitors() || m_cover_requests >= 4) return;
    ++m_cover_requests;
    QTimer::singleShot(50, this, [this] {
        if (m_model.blanked() && screen_rect() != all_monitors()) cover_monitors();
    });
}

void ClockWindow::moveEvent(QMoveEvent*)
{
    keep_covering();
    if (!m_model.blanked() && isVisible()) {
        const QPoint origin = screen_origin();
        m_model.on_move(x() - origin.x() + Border, y() - origin.y() + Border);
    }
}

void ClockWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        // WM_SETFOCUS / WM_KILLFOCUS: the clock shows inverted while it has the focus.
        m_inverted = isActiveWindow() && !m_model.blanked();
        update();
    }
    QWidget::changeEvent(event);
}

void ClockWindow::closeEvent(QCloseEvent* event)
{
    m_model.on_destroy();
    INSTALLRECORD(0, 0);
    event->accept();
    QApplication::quit();
}

} // namespace bl_blnk
