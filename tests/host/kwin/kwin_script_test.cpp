// What is KWin's alone (run under tests/support/with-desktop --wayland kwin): the script is
// loaded once for the program, and again when KWin let go of its waiting call or dropped it;
// calls from anyone but KWin are refused.
#include "host/compositor/service_desktop.h"
#include "host/kwin/kwin_window_service.h"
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

using namespace testing_support;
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
    ASSERT_TRUE(s_probe->bus().call_ok(
        KWinProbe::call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", {service.script_name()}), 3000));
    EXPECT_TRUE(listed_now("Alpha native"));
    EXPECT_EQ(service.loads(), 3);
}
// KWin numbers its scripts by how many it holds: after another script's unload a new one gets
// the number, and object path, of one still loaded. Baylark's script runs all the same.
TEST_F(OnKWin, AScriptWhoseNumberIsTakenStillRuns)
{
    const std::string path = std::string(std::getenv("DESKTOP_DIR")) + "/idle.js";
    std::ofstream(path) << "// nothing\n";
    auto scripting = [&](const char* member, std::initializer_list<std::string_view> args) {
        return s_probe->bus().call_ok(KWinProbe::call("/Scripting", "org.kde.kwin.Scripting", member, args), 3000);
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

} // namespace
