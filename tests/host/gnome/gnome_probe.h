// The test's own view of GNOME Shell, independent of the code under test: the tests' probe
// extension (tests/support/gnome-probe) reports every window as Mutter holds it; and a
// remote-desktop session of Mutter's types keys as a user would.
#pragma once
#include "host/json_value.h"
#include "host/dbus/dbus_connection.h"
#include "tests/host/compositor/compositor_probe.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Asks the tests' shell extension over D-Bus for the windows and the work area, and types keys
// through a remote-desktop session of Mutter's. The connection made by open carries all the other
// calls, so open must succeed before anything else is used. Likewise start_keyboard must succeed
// before type_key, which addresses the session it stored.
class GnomeProbe : public CompositorProbe {
public:
    bool open() override
    {
        std::string problem;
        m_bus = host::dbus::Connection::open_session(problem);
        // A session bus alone is not enough: the extension must own its name there, or there is
        // nobody to answer state.
        return m_bus && m_bus->name_owner("org.baylark.TestProbe", 3000);
    }

    std::optional<ProbedState> state() override
    {
        auto r = m_bus->call(host::dbus::method_call("org.baylark.TestProbe", "/org/baylark/TestProbe", "org.baylark.TestProbe", "State"), 3000);
        // The reply must be a single string holding the JSON. No reply, another signature or text
        // that does not parse all give nothing, so callers can simply poll again.
        if (!r || r->signature != "s") return std::nullopt;
        const auto json = host::parse_json(r->first_string());
        if (!json) return std::nullopt;
        ProbedState s;
        for (const host::JsonValue& w : json->get("windows")->items) {
            ProbedWindow g;
            g.title = std::string(w.text_of("title"));
            g.wm_class = std::string(w.text_of("cls"));
            g.pid = static_cast<int>(w.number_of("pid"));
            const int x = static_cast<int>(w.number_of("x")), y = static_cast<int>(w.number_of("y"));
            // The extension sends position and size, while Rect holds edges: x 100 with w 300
            // gives left 100 and right 400.
            g.frame = platform::Rect{x, y, x + static_cast<int>(w.number_of("w")), y + static_cast<int>(w.number_of("h"))};
            const int cx = static_cast<int>(w.number_of("cx")), cy = static_cast<int>(w.number_of("cy"));
            g.client = platform::Rect{cx, cy, cx + static_cast<int>(w.number_of("cw")), cy + static_cast<int>(w.number_of("ch"))};
            g.minimized = w.bool_of("minimized");
            g.maximized = w.bool_of("maximized");
            g.active = w.bool_of("focus");
            g.fullscreen = w.bool_of("full");
            g.z = static_cast<int>(w.number_of("z"));
            s.windows.push_back(std::move(g));
        }
        const auto& a = json->get("area")->items;
        // The area comes as x, y, width and height, so 0, 32, 1280, 768 becomes the edges 0, 32,
        // 1280, 800.
        s.area = platform::Rect{static_cast<int>(a[0].number), static_cast<int>(a[1].number), static_cast<int>(a[0].number) + static_cast<int>(a[2].number), static_cast<int>(a[1].number) + static_cast<int>(a[3].number)};
        return s;
    }

    // A remote-desktop session of Mutter's, for its virtual keyboard; it lasts as long as this
    // connection does.
    bool start_keyboard()
    {
        auto r = m_bus->call(host::dbus::method_call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                                     "org.gnome.Mutter.RemoteDesktop", "CreateSession"), 3000);
        if (!r || r->signature != "o") return false;
        // CreateSession answers with the object path of the new session, to which Start and the
        // key calls are sent.
        m_session = std::string(r->reader().object_path());
        return m_bus->call_ok(host::dbus::method_call("org.gnome.Mutter.RemoteDesktop", m_session,
                                                      "org.gnome.Mutter.RemoteDesktop.Session", "Start"), 3000);
    }
    // Presses and releases the key with this keysym.
    bool type_key(std::uint32_t keysym)
    {
        // Press first, then release. The message is built anew each time because the call moves it
        // away.
        for (bool down : {true, false}) {
            auto m = host::dbus::method_call("org.gnome.Mutter.RemoteDesktop", m_session,
                                             "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym");
            // Must match what is written below, in the same order: an unsigned 32-bit keysym, then
            // a boolean.
            m.signature = "ub";
            host::dbus::Writer w;
            w.uint32(keysym);
            w.boolean(down);
            m.body = w.take();
            if (!m_bus->call_ok(std::move(m), 3000)) return false;
        }
        return true;
    }

    // Lets a test send from a connection that is not the shell's. Valid only after open has
    // succeeded and while the probe lives.
    host::dbus::Connection& bus() { return *m_bus; }

private:
    std::unique_ptr<host::dbus::Connection> m_bus;
    std::string m_session;
};

} // namespace testing_support
