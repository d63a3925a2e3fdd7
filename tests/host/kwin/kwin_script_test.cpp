// What is KWin's alone (run under tests/support/with-desktop --wayland kwin): the script is
// loaded once for the program, and again when KWin let go of its waiting call or dropped it;
// calls from anyone but KWin are refused; an XWayland window is retitled through the X server.
#include "host/compositor/service_desktop.h"
#include "host/kwin/kwin_window_service.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "library/window_functions.h"
#include "tests/host/kwin/kwin_probe.h"
#include "tests/support/desktop_clients.h"
#include "tests/support/desktop_interpreter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace testsupport;
using platform::DesktopWindow;

class OnKWin : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_probe = new KWinProbe();
        ASSERT_TRUE(s_probe->open()) << "KWin is not on the session bus";
        s_alpha = new Process(native_window("Alpha native"));
        s_gamma = new Process(spawn({"xterm", "-T", "Gamma term", "-geometry", "40x8+20+20"}, Platform::X11));
        ASSERT_TRUE(eventually([] {
            const auto s = s_probe->state();
            return s && s->by_title("Alpha native") && s->by_title("Gamma term");
        }));
    }
    static void TearDownTestSuite()
    {
        delete s_alpha;
        delete s_gamma;
        delete s_probe;
    }

    OnKWin() : desktop(service), script(desktop) {}

    static bool seen(const std::string& title)
    {
        const auto s = s_probe->state();
        return s && s->by_title(title);
    }
    DesktopWindow id(const std::string& title) { return library::find_window(desktop, title); }
    // Whether the service, asked now (never from what the desktop keeps), lists the window.
    bool listed_now(const std::string& title)
    {
        std::vector<host::compositor::ServiceWindow> list;
        if (!service.list(list)) return false;
        for (const auto& w : list)
            if (w.title == title) return true;
        return false;
    }

    static KWinProbe* s_probe;
    static Process *s_alpha, *s_gamma;

    host::kwin::KWinWindowService service;
    host::compositor::ServiceDesktop desktop;
    DesktopInterpreter script;
};

KWinProbe* OnKWin::s_probe = nullptr;
Process *OnKWin::s_alpha = nullptr, *OnKWin::s_gamma = nullptr;

TEST_F(OnKWin, OneScriptServesTheWholeProgram)
{
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(listed_now("Alpha native"));
    EXPECT_EQ(service.loads(), 1);
}

// KWin lets go of a call after 25 s, and may drop the script itself: the next request loads
// it again, and is answered.
TEST_F(OnKWin, TheScriptIsLoadedAgainWhenItsCallGrewOldOrItWasDropped)
{
    ASSERT_TRUE(listed_now("Alpha native"));
    EXPECT_EQ(service.loads(), 1);
    service.set_poll_lifetime(0ms);
    EXPECT_TRUE(listed_now("Alpha native"));
    EXPECT_EQ(service.loads(), 2);
    service.set_poll_lifetime(host::kwin::KWinWindowService::PollLifetime);
    // Unloaded behind the program's back: no answer comes, and the script is loaded again.
    host::dbus::Message m = host::dbus::method_call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript");
    m.signature = "s";
    host::dbus::Writer w;
    w.string(service.script_name());
    m.body = w.take();
    ASSERT_TRUE(s_probe->bus().call_ok(std::move(m), 3000));
    EXPECT_TRUE(listed_now("Alpha native"));
    EXPECT_EQ(service.loads(), 3);
}
// KWin numbers its scripts by how many it holds: after another script's unload a new one gets
// the number, and object path, of one still loaded. Baylark's script runs all the same.
TEST_F(OnKWin, AScriptWhoseNumberIsTakenStillRuns)
{
    const std::string path = std::string(std::getenv("DESKTOP_DIR")) + "/idle.js";
    std::ofstream(path) << "// nothing\n";
    auto scripting = [&](const char* member, std::initializer_list<std::string> args) {
        host::dbus::Message m = host::dbus::method_call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", member);
        host::dbus::Writer w;
        for (const std::string& a : args) {
            w.string(a);
            m.signature += 's';
        }
        m.body = w.take();
        return s_probe->bus().call_ok(std::move(m), 3000);
    };
    ASSERT_TRUE(scripting("loadScript", {path, "idle-a"}));
    ASSERT_TRUE(scripting("loadScript", {path, "idle-b"}));
    ASSERT_TRUE(scripting("start", {}));
    ASSERT_TRUE(scripting("unloadScript", {"idle-a"}));
    host::kwin::KWinWindowService fresh;
    ASSERT_TRUE(fresh.available()) << fresh.problem();
    std::vector<host::compositor::ServiceWindow> list;
    EXPECT_TRUE(fresh.list(list));
    EXPECT_FALSE(list.empty());
    scripting("unloadScript", {"idle-b"});
}

// Only KWin may hand the program answers; anyone else's call is refused and changes nothing.
TEST_F(OnKWin, CallsFromAnyoneButKWinAreRefused)
{
    ASSERT_NE(id("Alpha"), 0u);
    host::dbus::Message fake = host::dbus::method_call(service.bus_name(), "/org/baylark/KWinWindows",
                                                       "org.baylark.KWinWindows", "Poll");
    fake.signature = "s";
    host::dbus::Writer w;
    w.string(R"({"n":99,"ok":true,"windows":[["x","Forged","c",1,0,0,10,10,0,0,10,10,0,"",0,0]]})");
    fake.body = w.take();
    std::optional<host::dbus::Message> reply;
    std::thread peer([&] { reply = s_probe->bus().call(std::move(fake), 3000); });
    for (int k = 0; k < 100 && !reply; ++k) desktop.wait_change(20);
    peer.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, host::dbus::MessageType::Error);
    EXPECT_EQ(reply->error_name, "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_FALSE(listed_now("Forged"));
    EXPECT_TRUE(listed_now("Alpha native"));
}
TEST_F(OnKWin, WintitleRetitlesAnXWaylandWindowThroughTheXServer)
{
    auto x = host::x11::Connection::open();
    ASSERT_TRUE(x) << "no XWayland display";
    host::x11::X11Desktop xdesktop(*x);
    desktop.set_x11_retitle([&](std::uint32_t window, std::string_view title) { return xdesktop.set_title(window, title); });
    ASSERT_TRUE(script.run("wintitle('Gamma', 'Gamma renamed \xC3\xBC')\ne = LastError"));
    EXPECT_EQ(script.var("e"), "0");
    EXPECT_TRUE(eventually([&] { return seen("Gamma renamed \xC3\xBC"); }));
    ASSERT_TRUE(script.run("wintitle('Gamma renamed', 'Gamma term')"));
    EXPECT_TRUE(eventually([&] { return seen("Gamma term"); }));
    // A native window's title belongs to its program alone: it stays, and that is no error.
    ASSERT_TRUE(script.run("wintitle('Alpha', 'Other')\ne = LastError"));
    EXPECT_EQ(script.var("e"), "0");
    EXPECT_TRUE(seen("Alpha native"));
    // A missing window is not found.
    ASSERT_TRUE(script.run("wintitle('No such window', 'x')\ne = LastError"));
    EXPECT_EQ(script.var("e"), "1046");
}
} // namespace
