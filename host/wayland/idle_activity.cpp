/*
 * Turns the compositor's idle and resumed notices into input events for the handler. The
 * constructor asks for the notices through one of two protocols and joins the connection's
 * descriptor and a timer in one epoll descriptor. resumed() starts the timer and idled() stops it,
 * so it ticks while the user counts as active. handle_pending(), to be called when the descriptor
 * is readable, dispatches the notices, takes the timer's ticks and returns the number of events
 * reported.
 */
#include "host/wayland/idle_activity.h"

#include "ext-idle-notify-client.h"
#include "kde-idle-client.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace host::wayland {
namespace {

IdleActivity& activity_of(void* data) { return *static_cast<IdleActivity*>(data); }

void on_ext_idled(void* data, ext_idle_notification_v1*) { activity_of(data).idled(); }
void on_ext_resumed(void* data, ext_idle_notification_v1*) { activity_of(data).resumed(); }
const ext_idle_notification_v1_listener ExtListener{on_ext_idled, on_ext_resumed};

void on_kde_idle(void* data, org_kde_kwin_idle_timeout*) { activity_of(data).idled(); }
void on_kde_resumed(void* data, org_kde_kwin_idle_timeout*) { activity_of(data).resumed(); }
const org_kde_kwin_idle_timeout_listener KdeListener{on_kde_idle, on_kde_resumed};

} // namespace

IdleActivity::IdleActivity(Connection& connection) : m_conn(connection)
{
    // Idle notices are asked for per seat. Without a seat, or without either protocol, available()
    // stays false and descriptor() stays -1.
    if (!m_conn.seat()) return;
    const auto timeout = static_cast<std::uint32_t>(IdleAfter.count());
    m_ext = static_cast<ext_idle_notifier_v1*>(m_conn.bind(&ext_idle_notifier_v1_interface, 1));
    if (m_ext) {
        m_ext_notification = ext_idle_notifier_v1_get_idle_notification(m_ext, timeout, m_conn.seat());
        ext_idle_notification_v1_add_listener(m_ext_notification, &ExtListener, this);
    } else {
        m_kde = static_cast<org_kde_kwin_idle*>(m_conn.bind(&org_kde_kwin_idle_interface, 1));
        if (!m_kde) return;
        m_kde_timeout = org_kde_kwin_idle_get_idle_timeout(m_kde, m_conn.seat(), timeout);
        org_kde_kwin_idle_timeout_add_listener(m_kde_timeout, &KdeListener, this);
    }
    m_timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    for (const int fd : {m_conn.descriptor(), m_timer}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
    }
    // A new notification starts with the user active: idle comes after the timeout.
    set_active(true);
    wl_display_flush(m_conn.display());
}

IdleActivity::~IdleActivity()
{
    if (m_ext_notification) ext_idle_notification_v1_destroy(m_ext_notification);
    if (m_ext) ext_idle_notifier_v1_destroy(m_ext);
    if (m_kde_timeout) org_kde_kwin_idle_timeout_release(m_kde_timeout);
    if (m_kde) org_kde_kwin_idle_destroy(m_kde);
    if (m_timer >= 0) ::close(m_timer);
    if (m_epoll >= 0) ::close(m_epoll);
}

void IdleActivity::set_active(bool active)
{
    // Left at zero, this disarms the timer. Otherwise the first tick comes one full period after
    // the call: 1000 ms are 1000000000 ns, so 1 second and 0 nanoseconds.
    itimerspec period{};
    if (active) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(IdleAfter).count();
        period.it_interval.tv_sec = static_cast<time_t>(ns / 1000000000);
        period.it_interval.tv_nsec = static_cast<long>(ns % 1000000000);
        period.it_value = period.it_interval;
    }
    ::timerfd_settime(m_timer, 0, &period, nullptr);
}

void IdleActivity::report()
{
    ++m_reported;
    if (m_handler) m_handler(platform::InputEvent{false});
}

void IdleActivity::idled() { set_active(false); }

void IdleActivity::resumed()
{
    set_active(true);
    report();
}

int IdleActivity::handle_pending()
{
    // Raised by report(), which runs from the listeners during dispatch_pending() as well as from
    // the timer below.
    m_reported = 0;
    if (!available()) return 0;
    // Notices go before the timer: setting a timerfd discards the expirations not yet read, so an
    // idle notice handled here keeps an older tick from counting as activity.
    m_conn.dispatch_pending();
    std::uint64_t expirations = 0;
    // However many seconds passed since the last look, the user was active: one event.
    if (::read(m_timer, &expirations, sizeof expirations) == sizeof expirations && expirations > 0) report();
    return m_reported;
}

} // namespace host::wayland
