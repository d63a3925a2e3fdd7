// The test's own view of GNOME Shell, independent of the code under test: the tests' probe
// extension (tests/support/gnome-probe) reports every window as Mutter holds it; and a
// remote-desktop session of Mutter's types keys as a user would.
#pragma once
#include "host/compositor/json_text.h"
#include "host/dbus/dbus_connection.h"
#include "tests/host/compositor/compositor_probe.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class GnomeProbe : public CompositorProbe {
public:
    bool open() override
    {
        std::string problem;
        m_bus = host::dbus::Connection::open_session(problem);
        return m_bus && m_bus->name_owner("org.baylark.TestProbe", 3000);
    }

    std::optional<ProbedState> state() override
    {
        auto r = m_bus->call(host::dbus::method_call("org.baylark.TestProbe", "/org/baylark/TestProbe", "org.baylark.TestProbe", "State"), 3000);
        if (!r || r->signature != "s") return std::nullopt;
        const auto json = host::compositor::parse_json(r->first_string());
        if (!json) return std::nullopt;
        ProbedState s;
        for (const host::compositor::Json& w : json->get("windows")->items) {
            ProbedWindow g;
            g.title = w.get("title")->text;
            g.wm_class = w.get("cls")->text;
            g.pid = w.get("pid")->integer();
            const int x = w.get("x")->integer(), y = w.get("y")->integer();
            g.frame = platform::Rect{x, y, x + w.get("w")->integer(), y + w.get("h")->integer()};
            g.minimized = w.get("minimized")->truth();
            g.maximized = w.get("maximized")->truth();
            g.active = w.get("focus")->truth();
            g.z = w.get("z")->integer();
            s.windows.push_back(std::move(g));
        }
        const auto& a = json->get("area")->items;
        s.area = platform::Rect{a[0].integer(), a[1].integer(), a[0].integer() + a[2].integer(), a[1].integer() + a[3].integer()};
        return s;
    }

    // A remote-desktop session of Mutter's, for its virtual keyboard; it lasts as long as this
    // connection does.
    bool start_keyboard()
    {
        auto r = m_bus->call(host::dbus::method_call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                                     "org.gnome.Mutter.RemoteDesktop", "CreateSession"), 3000);
        if (!r || r->signature != "o") return false;
        m_session = std::string(r->reader().object_path());
        return m_bus->call_ok(host::dbus::method_call("org.gnome.Mutter.RemoteDesktop", m_session,
                                                      "org.gnome.Mutter.RemoteDesktop.Session", "Start"), 3000);
    }
    // Presses and releases the key with this keysym.
    bool type_key(std::uint32_t keysym)
    {
        for (bool down : {true, false}) {
            auto m = host::dbus::method_call("org.gnome.Mutter.RemoteDesktop", m_session,
                                             "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym");
            m.signature = "ub";
            host::dbus::Writer w;
            w.uint32(keysym);
            w.boolean(down);
            m.body = w.take();
            if (!m_bus->call_ok(std::move(m), 3000)) return false;
        }
        return true;
    }

    host::dbus::Connection& bus() { return *m_bus; }

private:
    std::unique_ptr<host::dbus::Connection> m_bus;
    std::string m_session;
};

} // namespace testsupport
