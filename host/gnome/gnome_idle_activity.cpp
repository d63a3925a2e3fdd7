#include "host/gnome/gnome_idle_activity.h"

namespace host::gnome {
namespace {

constexpr std::string_view MonitorName = "org.gnome.Mutter.IdleMonitor";
constexpr std::string_view MonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr std::string_view MonitorInterface = "org.gnome.Mutter.IdleMonitor";
constexpr int CallMs = 3000;

} // namespace

GnomeIdleActivity::GnomeIdleActivity()
{
    std::string problem;
    m_bus = dbus::Connection::open_session(problem);
    if (!m_bus) return;
    const auto owner = m_bus->name_owner(MonitorName, CallMs);
    if (!owner) return;
    m_owner = *owner;
    m_bus->add_match("type='signal',interface='org.gnome.Mutter.IdleMonitor',member='WatchFired',path='/org/gnome/Mutter/IdleMonitor/Core'");
    add_watch();
}

bool GnomeIdleActivity::add_watch()
{
    m_watch = 0;
    const auto r = m_bus->call(dbus::method_call(MonitorName, MonitorPath, MonitorInterface, "AddUserActiveWatch"), CallMs);
    if (!r || r->type != dbus::MessageType::MethodReturn || r->signature != "u") return false;
    m_watch = r->reader().uint32();
    return m_watch != 0;
}

int GnomeIdleActivity::handle_pending()
{
    if (!m_bus || m_watch == 0) return 0;
    m_bus->read_available();
    int reported = 0;
    bool fired = false;
    while (auto m = m_bus->take()) {
        if (m->type == dbus::MessageType::MethodCall && !(m->flags & dbus::NoReplyExpected))
            m_bus->send(dbus::error_reply(*m, "org.freedesktop.DBus.Error.UnknownMethod", "not a call this program takes"));
        // Only Mutter's own monitor tells of input.
        if (m->type != dbus::MessageType::Signal || m->sender != m_owner || m->member != "WatchFired" || m->signature != "u")
            continue;
        if (m->reader().uint32() == m_watch) fired = true;
    }
    if (fired) {
        // A user-active watch fires once: it is set again for the next input.
        add_watch();
        ++reported;
        if (m_handler) m_handler(platform::InputEvent{});
    }
    return reported;
}

} // namespace host::gnome
