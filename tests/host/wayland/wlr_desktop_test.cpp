// The wlroots desktop and the Wayland activity source against a running sway (run under
// tests/support/with-desktop --wayland sway): a window that goes away between the search and
// the action is not found; the compositor's idle notifications reach BL-DLL's idle counter and
// the notify window, a resumption as one event of kind "other", and the counter stays at 0
// while the user types.
#include "dll/bl_dll.h"
#include "host/wayland/idle_activity.h"
#include "host/wayland/sway_control.h"
#include "host/wayland/wlr_desktop.h"
#include "host/x11/record_hook.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using host::wayland::Connection;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// The compositor's own answer, through its own tool: whether a window of that title is there.
bool compositor_has(const std::string& title)
{
    const std::string command = std::string(BAYLARK_DESKTOP_PROBE) + " get '" + title + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

platform::DesktopWindow find(platform::Desktop& desktop, const std::string& title)
{
    for (const platform::WindowInfo& w : desktop.windows(platform::field::Title))
        if (w.title == title) return w.id;
    return 0;
}

TEST(OnSway, WindowsThatGoAwayMeanwhileAreNotFound)
{
    auto conn = Connection::open();
    ASSERT_TRUE(conn);
    host::wayland::WlrDesktop desktop(*conn, host::wayland::SwayControl::open());
    auto foot = std::make_unique<testing_support::ChildProcess>(
        std::vector<std::string>{"/usr/bin/foot", "-T", "Short-lived foot", "sleep", "60"});
    ASSERT_TRUE(eventually([&] { return find(desktop, "Short-lived foot") != 0; }));
    const platform::DesktopWindow w = find(desktop, "Short-lived foot");
    ASSERT_TRUE(desktop.window(w, platform::field::All));
    foot.reset(); // killed and waited for
    ASSERT_TRUE(eventually([] { return !compositor_has("Short-lived foot"); }));
    EXPECT_FALSE(desktop.window(w, platform::field::All));
    EXPECT_FALSE(desktop.post_syscommand(w, platform::SysCommand::Close));
    EXPECT_FALSE(desktop.show(w, platform::ShowCommand::Hide));
    EXPECT_FALSE(desktop.set_position(w, {0, 0, 200, 200}));
    EXPECT_FALSE(desktop.activate(w));
    for (const auto& info : desktop.windows(platform::field::All)) EXPECT_NE(info.id, w);
}

// A keyboard of the compositor, typing the lines given.
class Keys {
public:
    Keys() : m_pipe(::popen(BAYLARK_TEST_KEYS, "w")) {}
    ~Keys()
    {
        if (m_pipe) ::pclose(m_pipe);
    }
    void type(const std::string& text)
    {
        std::fputs((text + "\n").c_str(), m_pipe);
        std::fflush(m_pipe);
    }

private:
    FILE* m_pipe;
};

struct Activity : ::testing::Test {
    std::unique_ptr<Connection> conn = Connection::open();
    std::unique_ptr<host::wayland::IdleActivity> activity;
    int moves = 0, others = 0;
    std::uint32_t window = 0;

    void SetUp() override
    {
        ASSERT_TRUE(conn);
        activity = std::make_unique<host::wayland::IdleActivity>(*conn);
        ASSERT_TRUE(activity->available());
        host::x11::feed_record_hook(*activity);
        window = dll::register_window("BaylarkIsGreat", [this](const dll::Message& m) {
            if (m.message == dll::WmUser) ++(m.wparam == 1 ? moves : others);
            return 0;
        });
        ASSERT_NE(window, 0u);
        INSTALLRECORD(1, window);
    }
    void TearDown() override
    {
        QUERYACTIVITY(0, 0);
        INSTALLRECORD(0, 0);
        if (window) dll::unregister_window(window);
    }
    void pump()
    {
        activity->handle_pending();
        dll::dispatch_incoming(0);
    }
    // Until the compositor has told that the user is idle: no more events come then.
    void wait_idle()
    {
        int quiet = 0;
        ASSERT_TRUE(eventually(
            [&] {
                quiet = activity->handle_pending() == 0 ? quiet + 1 : 0;
                return quiet * 20ms > host::wayland::IdleActivity::IdleAfter + 300ms;
            },
            10000ms));
    }
};

TEST_F(Activity, AResumptionReachesQueryactivityAndTheNotifyWindow)
{
    Keys keys;
    wait_idle();
    QUERYACTIVITY(1, 60);
    EXPECT_EQ(QUERYACTIVITY(1, 60), 60u) << "an event came while the user was idle";
    QUERYACTIVITY(0, 1);
    keys.type("abc");
    EXPECT_TRUE(eventually([&] {
        pump();
        return others >= 1;
    }));
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(QUERYACTIVITY(1, 60), 0u);
}

TEST_F(Activity, TheCounterStaysAtZeroWhileTheUserTypes)
{
    Keys keys;
    wait_idle();
    QUERYACTIVITY(1, 0);
    // Five seconds of typing, a key every 200 ms: the idle counter, read as BL-BLNK reads it
    // each second, never reaches two seconds.
    std::uint32_t highest = 0;
    const auto until = std::chrono::steady_clock::now() + 5s;
    auto next_tick = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until) {
        keys.type("a");
        pump();
        if (std::chrono::steady_clock::now() >= next_tick) {
            highest = std::max(highest, QUERYACTIVITY(1, 1));
            next_tick += 1s;
        }
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_LT(highest, 2u);
    // Once the typing stops the user is idle again: no more events, the counter grows.
    wait_idle();
    const std::uint32_t before = QUERYACTIVITY(1, 5);
    EXPECT_EQ(QUERYACTIVITY(1, 5), before + 5);
}

} // namespace
