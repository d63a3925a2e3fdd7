// Input activity on a Wayland compositor, which tells no program of another's input: its idle
// notifications (ext-idle-notify, else KDE's idle protocol, which wlroots compositors offer
// too) with a timeout of one second. A resumption counts as one event of kind "other", and
// while the user stays active (no idle notice since) one such event follows every second, so
// that the idle counter stays at 0 while the user types and counts from at most a second
// after the last input.
#pragma once
#include "host/wayland/wayland_connection.h"
#include "platform/input_activity.h"

#include <chrono>

struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace host::wayland {

class IdleActivity : public platform::InputActivity {
public:
    static constexpr std::chrono::milliseconds IdleAfter{1000};

    explicit IdleActivity(Connection& connection);
    ~IdleActivity() override;
    IdleActivity(const IdleActivity&) = delete;
    IdleActivity& operator=(const IdleActivity&) = delete;

    bool available() const override { return m_ext_notification || m_kde_timeout; }
    void set_handler(Handler handler) override { m_handler = std::move(handler); }
    // One descriptor for the connection and the timer of the "still active" events.
    int descriptor() const override { return m_epoll; }
    int handle_pending() override;

    // Called by the listeners.
    void idled();
    void resumed();

private:
    void report();
    void set_active(bool active);

    Connection& m_conn;
    ext_idle_notifier_v1* m_ext = nullptr;
    ext_idle_notification_v1* m_ext_notification = nullptr;
    org_kde_kwin_idle* m_kde = nullptr;
    org_kde_kwin_idle_timeout* m_kde_timeout = nullptr;
    int m_timer = -1;
    int m_epoll = -1;
    int m_reported = 0;
    Handler m_handler;
};

} // namespace host::wayland
