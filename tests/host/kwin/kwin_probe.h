// The test's own view of KWin, independent of the code under test: a one-shot script of its
// own, loaded for each look, reports every window as KWin holds it and is unloaded again.
#pragma once
#include "host/dbus/dbus_connection.h"
#include "host/json_value.h"
#include "tests/host/compositor/compositor_probe.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Asks KWin for its windows without using the code under test. open() connects to the session bus,
// notes KWin's unique name and writes the probe script to a file, and it must have succeeded
// before state() or bus() is used. Each state() call has KWin load and start that script, waits
// for the script to call back over the same connection with a JSON text, unloads it and turns the
// text into a ProbedState. A look that fails on the way gives nothing instead of a partial state.
class KWinProbe : public CompositorProbe {
public:
    // A call of KWin with strings for arguments.
    static host::dbus::Message call(std::string_view path, std::string_view interface, std::string_view member,
                                    std::initializer_list<std::string_view> args)
    {
        host::dbus::Message m = host::dbus::method_call("org.kde.KWin", path, interface, member);
        m.set_strings(args);
        return m;
    }

    bool open() override
    {
        std::string problem;
        m_bus = host::dbus::Connection::open_session(problem);
        if (!m_bus) return false;
        // Messages carry the sender's unique name, not the well-known one, so this is what state()
        // compares callers with.
        const auto owner = m_bus->name_owner("org.kde.KWin", 3000);
        if (!owner) return false;
        m_kwin = *owner;
        const char* dir = std::getenv("DESKTOP_DIR");
        m_path = std::string(dir ? dir : "/tmp") + "/kwin-probe.js";
        // Written after connecting, because the script text contains this connection's unique
        // name. The temporary stream closes at the end of the statement, so the file is complete
        // before KWin is told to load it.
        std::ofstream(m_path) << script();
        return true;
    }

    // KWin's windows now; nothing when the look failed.
    std::optional<ProbedState> state() override
    {
        // Each look uses a name of its own, baylark-probe-1, then baylark-probe-2, so a script
        // left over from an earlier look does not stand in the way.
        const std::string plugin = "baylark-probe-" + std::to_string(++m_looks);
        auto loaded = m_bus->call(call("/Scripting", "org.kde.kwin.Scripting", "loadScript", {m_path, plugin}), 3000);
        // A good reply carries one integer, the script's number. Its value is not used.
        if (!loaded || loaded->signature != "i") return std::nullopt;
        // Run by start(): KWin numbers scripts by how many it holds, so a script's object path
        // may be another's after an unload.
        m_bus->call(call("/Scripting", "org.kde.kwin.Scripting", "start", {}), 3000);
        std::optional<std::string> text;
        // The steady clock keeps the 5 s limit right even if the system time is changed meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!text && std::chrono::steady_clock::now() < deadline) {
            m_bus->wait(50);
            while (auto m = m_bus->take()) {
                if (m->type != host::dbus::MessageType::MethodCall) continue;
                // Every method call gets a reply, whoever sent it, so that no caller is left
                // waiting. Only a State call from KWin itself supplies the text.
                m_bus->send(host::dbus::method_return(*m));
                if (m->sender == m_kwin && m->member == "State") text = m->first_string();
            }
        }
        // Comes before the check for an answer, so the script is unloaded after a timeout too.
        m_bus->call(call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", {plugin}), 3000);
        if (!text) return std::nullopt;
        const auto json = host::parse_json(*text);
        if (!json) return std::nullopt;
        ProbedState s;
        for (const host::JsonValue& w : json->get("windows")->items) {
            ProbedWindow k;
            k.title = std::string(w.text_of("caption"));
            k.wm_class = std::string(w.text_of("cls"));
            k.pid = static_cast<int>(w.number_of("pid"));
            const int x = static_cast<int>(w.number_of("x")), y = static_cast<int>(w.number_of("y"));
            // The script sends position and size, while Rect holds edges: x 100 and width 300 give
            // left 100 and right 400.
            k.frame = platform::Rect{x, y, x + static_cast<int>(w.number_of("w")), y + static_cast<int>(w.number_of("h"))};
            const int cx = static_cast<int>(w.number_of("cx")), cy = static_cast<int>(w.number_of("cy"));
            k.client = platform::Rect{cx, cy, cx + static_cast<int>(w.number_of("cw")), cy + static_cast<int>(w.number_of("ch"))};
            k.minimized = w.bool_of("minimized");
            k.active = w.bool_of("active");
            k.off_taskbar = w.bool_of("skip");
            k.fullscreen = w.bool_of("full");
            k.z = static_cast<int>(w.number_of("z"));
            s.windows.push_back(std::move(k));
        }
        const auto& a = json->get("area")->items;
        // The area arrives as x, y, width, height, so [0, 0, 1280, 760] becomes a right edge of
        // 1280 and a bottom of 760. It must be set before the loop below compares frames with it.
        s.area = platform::Rect{static_cast<int>(a[0].number), static_cast<int>(a[1].number), static_cast<int>(a[0].number) + static_cast<int>(a[2].number), static_cast<int>(a[1].number) + static_cast<int>(a[3].number)};
        // Scripts are not told the maximize state: a window that fills the area is maximized.
        for (ProbedWindow& k : s.windows) k.maximized = k.frame == s.area;
        return s;
    }

    host::dbus::Connection& bus() { return *m_bus; }
    const std::string& kwin() const { return m_kwin; }

private:
    std::string script() const
    {
        // Uses whichever window list this KWin offers and leaves out the desktop, docks and
        // popups. The client rectangle falls back to the frame or the buffer where KWin gives
        // none, and !! turns a missing property into false. The connection's unique name is
        // spliced into callDBus so that the answer comes back here.
        return R"(var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
var out = [];
for (var i = 0; i < list.length; i++) {
    var w = list[i], g = w.frameGeometry;
    var c = w.clientGeometry || (w.clientSideDecorated ? g : w.bufferGeometry) || g;
    if (w.desktopWindow || w.dock || w.popupWindow) continue;
    out.push({id: String(w.internalId), caption: String(w.caption), cls: String(w.resourceClass), pid: w.pid,
              x: g.x, y: g.y, w: g.width, h: g.height, cx: c.x, cy: c.y, cw: c.width, ch: c.height, minimized: !!w.minimized, active: !!w.active,
              skip: !!w.skipTaskbar, full: !!w.fullScreen, z: w.stackingOrder});
}
var a = workspace.clientArea(KWin.MaximizeArea, 0, workspace.currentDesktop);
callDBus(")" + m_bus->unique_name() + R"(", "/probe", "org.baylark.Probe", "State",
         JSON.stringify({windows: out, area: [a.x, a.y, a.width, a.height]}));
)";
    }


    std::unique_ptr<host::dbus::Connection> m_bus;
    std::string m_kwin, m_path;
    int m_looks = 0;
};

} // namespace testing_support
