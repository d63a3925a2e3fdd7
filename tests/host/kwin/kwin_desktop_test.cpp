// The window functions on a real KWin (run under tests/support/with-desktop --wayland kwin):
// native Wayland windows (a Qt test window: plain, fixed-size, with a modal dialog) and an
// XWayland xterm, every function checked by reading KWin's state back through a script of
// the test's own; the script channel's recovery when KWin lets go of it; calls of strangers.
#include "host/compositor/service_desktop.h"
#include "host/kwin/kwin_window_service.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "library/window_arrangement.h"
#include "library/window_functions.h"
#include "tests/host/kwin/kwin_probe.h"
#include "tests/support/desktop_clients.h"
#include "tests/support/desktop_interpreter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace testsupport;
using platform::DesktopWindow;
namespace ws = platform::ws;
namespace field = platform::field;

// Drives the window functions on a live KWin, either as script lines through the interpreter or as
// direct calls on the desktop, and compares the outcome with what KWin itself reports through the
// probe. The probe and the windows Alpha, Beta and Gamma are started once and shared by the suite,
// while the service, desktop and interpreter are built anew for each test. Because the windows are
// shared, a test that iconizes, hides or retitles one of them puts it back before it ends. KWin
// applies changes in its own time, so a change is polled for with eventually() before later checks
// build on it.
std::string text_of(const platform::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// GoogleTest makes a new fixture object for each test, so the service starts with no script loaded
// and loads() counts from the beginning. Tests can therefore expect exact counts such as 1, 2 and
// 3.
class OnKWin : public ::testing::Test {
protected:
    // Runs once, before the first test. The probe is opened first, since the wait at the end asks
    // it which windows KWin holds.
    static void SetUpTestSuite()
    {
        s_probe = new testsupport::KWinProbe();
        ASSERT_TRUE(s_probe->open()) << "KWin is not on the session bus";
        // The app id given here is what the first test expects back as Alpha's class name.
        s_alpha = native_window("Alpha native", {"--app-id", "org.baylark.alpha", "--size", "300x200"});
        s_beta = native_window("Beta native", {"--size", "280x180"});
        // Started for X11, so KWin gets this window through XWayland. The geometry counts
        // character cells, 40 across and 8 down, with the corner at 20,20.
        s_gamma = spawn({"xterm", "-T", "Gamma term", "-geometry", "40x8+20+20"}, Platform::X11);
        // All three captions must be present in one and the same look, because the tests find
        // these windows by title without waiting for them again.
        ASSERT_TRUE(eventually([] {
            const auto s = s_probe->state();
            return s && s->by_caption("Alpha native") && s->by_caption("Beta native") && s->by_caption("Gamma term");
        }));
    }
    static void TearDownTestSuite()
    {
        for (Process* p : {&s_alpha, &s_beta, &s_gamma}) stop(*p);
        delete s_probe;
    }

    OnKWin() : desktop(service), script(desktop) {}

    bool run(std::string_view lines) { return script.run(lines); }
    std::string var(std::string_view name) { return script.var(name); }
    std::string text(std::string_view name) { return script.text(name); }
    // A failed look gives an empty state, so to the callers it reads like a desktop without
    // windows.
    static testsupport::KWinState look()
    {
        auto s = s_probe->state();
        return s ? *s : testsupport::KWinState{};
    }
    // Returns a copy, because by_caption() points into the local state, which is gone once this
    // function returns.
    static std::optional<testsupport::KWinWindow> seen(const std::string& caption)
    {
        const auto s = look();
        const testsupport::KWinWindow* w = s.by_caption(caption);
        return w ? std::optional<testsupport::KWinWindow>(*w) : std::nullopt;
    }
    // The start of a title is enough, as in 'Alpha' for "Alpha native". The result is 0 when no
    // window matches.
    DesktopWindow id(const std::string& title) { return library::find_window(desktop, title); }

    static testsupport::KWinProbe* s_probe;
    static Process s_alpha, s_beta, s_gamma;

    // Each of these three is built from the one before it, so the order of declaration is the
    // order of construction. Moving one up would hand its constructor an object that does not
    // exist yet.
    host::kwin::KWinWindowService service;
    host::compositor::ServiceDesktop desktop;
    DesktopInterpreter script;
};

testsupport::KWinProbe* OnKWin::s_probe = nullptr;
Process OnKWin::s_alpha, OnKWin::s_beta, OnKWin::s_gamma;

TEST_F(OnKWin, ItemizewinListsNativeAndXWaylandWindowsTopmostFirst)
{
    ASSERT_TRUE(run("a = itemizewin('')"));
    const std::string list = text("a");
    // The tab is part of the search, so the title has to end there: a window called "Alpha native
    // 2" would not pass for "Alpha native".
    for (const char* title : {"Alpha native\t", "Beta native\t", "Gamma term\t"})
        EXPECT_NE(list.find(title), std::string::npos) << list;
    // Topmost first, as KWin stacks them.
    const auto s = look();
    // KWin's own stacking names the window that must come first. Its title then has to stand at a
    // smaller offset in the list than the other two.
    const std::string top = s.topmost_of({"Alpha native", "Beta native", "Gamma term"});
    for (const char* other : {"Alpha native", "Beta native", "Gamma term"})
        if (other != top) EXPECT_LT(list.find(top), list.find(other)) << list;
    EXPECT_EQ(library::find_window(desktop, "alpha"), 0u); // letter case counts
    const auto info = desktop.window(id("Alpha"), field::All);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "Alpha native");
    EXPECT_EQ(info->class_name, "org.baylark.alpha");
    EXPECT_EQ(info->pid, s_alpha.pid);
    EXPECT_TRUE(info->style & ws::Visible);
    EXPECT_TRUE(info->style & ws::ThickFrame);
    // A plain top-level window must not carry Popup, the style that a later test expects on a
    // dialog.
    EXPECT_FALSE(info->style & ws::Popup);
    EXPECT_EQ(info->rect, s.by_caption("Alpha native")->frame);
    const auto term = desktop.window(id("Gamma"), field::Class | field::Pid);
    ASSERT_TRUE(term);
    EXPECT_EQ(term->class_name, "xterm");
    EXPECT_EQ(term->pid, s_gamma.pid);
    // One script for the whole program.
    EXPECT_EQ(service.loads(), 1);
}

TEST_F(OnKWin, WinplaceLandsTheFrameOnTheRectangle)
{
    // The numbers are the size of the test screen. On a screen of another size these two checks
    // fail first and explain any wrong rectangle below.
    const platform::ScreenMetrics m = desktop.metrics();
    EXPECT_EQ(m.width, 1280);
    EXPECT_EQ(m.height, 800);
    ASSERT_TRUE(run("winplace(100, 100, 600, 700, 'Alpha')\nwinplace(500, 50, 900, 450, 'Gamma')\ne = LastError"));
    EXPECT_EQ(var("e"), "0");
    // The expected frame is worked out by place_rect() from the same four numbers and the screen
    // size, so what is tested is where KWin really put the frame.
    const platform::Rect want = library::place_rect(100, 100, 600, 700, m);
    EXPECT_TRUE(eventually([&] { return seen("Alpha native")->frame == want; })) << text_of(seen("Alpha native")->frame);
    // Read after KWin has settled: the desktop must report the same frame that the probe saw.
    EXPECT_EQ(desktop.window(id("Alpha"), field::Rect)->rect, want);
    // A terminal keeps to whole character cells: its corner is placed exactly, its size to a cell.
    const platform::Rect term = library::place_rect(500, 50, 900, 450, m);
    // The corner must match exactly, the size to within 9 pixels across and 19 down. For a wanted
    // width of 512, anything from 503 to 521 passes.
    EXPECT_TRUE(eventually([&] {
        const platform::Rect r = seen("Gamma term")->frame;
        return r.left == term.left && r.top == term.top && std::abs(r.width() - term.width()) < 10 &&
               std::abs(r.height() - term.height()) < 20;
    })) << text_of(seen("Gamma term")->frame);
}

// Each step starts from the state the one before it left, so the order counts: winshow has to undo
// iconizing, zooming and hiding in turn.
TEST_F(OnKWin, IconizeZoomShowAndHide)
{
    ASSERT_TRUE(run("winiconize('Beta')"));
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->minimized; }));
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Minimize);
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !seen("Beta native")->minimized; }));
    ASSERT_TRUE(run("winzoom('Beta')"));
    // Zoomed is recognised by the frame being equal to KWin's maximize area, which is read afresh
    // on each try.
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->frame == look().area; })) << text_of(seen("Beta native")->frame);
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Maximize);
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->frame != look().area; }));
    EXPECT_FALSE(desktop.window(id("Beta"), field::Style)->style & ws::Maximize);
    // Hidden: out of sight and off the task bar, and still findable.
    ASSERT_TRUE(run("winhide('Beta')"));
    // Both flags are needed to tell a hidden window from an iconic one, which is minimized as well
    // but was not taken off the task bar.
    EXPECT_TRUE(eventually([&] {
        const auto w = seen("Beta native");
        return w->minimized && w->skip_taskbar;
    }));
    // The second winhide meets a window that is hidden already and must still leave LastError at
    // 0.
    ASSERT_TRUE(run("a = itemizewin('')\nwinhide('Beta')\nb = LastError"));
    EXPECT_NE(text("a").find("Beta native\t"), std::string::npos);
    EXPECT_EQ(var("b"), "0");
    const auto hidden = desktop.window(id("Beta"), field::Style);
    // KWin holds the window minimized, yet the style shows neither Visible nor Minimize. That
    // keeps hidden apart from iconic for the callers.
    EXPECT_FALSE(hidden->style & ws::Visible);
    EXPECT_FALSE(hidden->style & ws::Minimize);
    // Listed below the others.
    const std::string list = text("a");
    EXPECT_GT(list.find("Beta native"), list.find("Gamma term"));
    EXPECT_GT(list.find("Beta native"), list.find("Alpha native"));
    ASSERT_TRUE(run("winshow('Beta')"));
    // Undoing the hide takes both steps, so a window that is restored but still missing from the
    // task bar fails here.
    EXPECT_TRUE(eventually([&] {
        const auto w = seen("Beta native");
        return !w->minimized && !w->skip_taskbar;
    }));
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Visible);
}

TEST_F(OnKWin, WinactivateAndWingetact)
{
    // The order goes from a native window to the XWayland one and back to a native one, so
    // activation is tried across both kinds.
    for (const char* title : {"Alpha native", "Gamma term", "Beta native"}) {
        ASSERT_TRUE(run(std::string("winactivate('") + title + "')"));
        EXPECT_TRUE(eventually([&] {
            const auto s = look();
            // Having the focus is not enough: the window must also be raised above the other two.
            return s.by_caption(title)->active && s.topmost_of({"Alpha native", "Beta native", "Gamma term"}) == title;
        })) << title;
        ASSERT_TRUE(run("a = wingetact()"));
        // The function gives back the whole title, not the part by which a window may be looked
        // up.
        EXPECT_EQ(var("a"), title);
    }
    // An iconic window is restored by it.
    ASSERT_TRUE(run("winiconize('Alpha')"));
    ASSERT_TRUE(eventually([&] { return seen("Alpha native")->minimized; }));
    ASSERT_TRUE(run("winactivate('Alpha')"));
    EXPECT_TRUE(eventually([&] {
        const auto w = seen("Alpha native");
        return !w->minimized && w->active;
    }));
}

TEST_F(OnKWin, WintitleRetitlesAnXWaylandWindowThroughTheXServer)
{
    auto x = host::x11::Connection::open();
    ASSERT_TRUE(x) << "no XWayland display";
    host::x11::X11Desktop xdesktop(*x);
    // The desktop passes a new title for an X11 window to this function, which sets it over the X
    // connection. The desktop belongs to the fixture and outlives xdesktop, so nothing may be
    // retitled once this test body has ended.
    desktop.set_x11_retitle([&](std::uint32_t window, std::string_view title) { return xdesktop.set_title(window, title); });
    // The two escaped bytes are one letter in UTF-8, so the title also shows that text beyond
    // ASCII arrives unchanged.
    ASSERT_TRUE(run("wintitle('Gamma', 'Gamma renamed \xC3\xBC')\ne = LastError"));
    EXPECT_EQ(var("e"), "0");
    EXPECT_TRUE(eventually([&] { return seen("Gamma renamed \xC3\xBC").has_value(); }));
    // Gives the shared window its old title back, since later tests look for it by that name.
    ASSERT_TRUE(run("wintitle('Gamma renamed', 'Gamma term')"));
    EXPECT_TRUE(eventually([&] { return seen("Gamma term").has_value(); }));
    // A native window's title belongs to its program alone: it stays, and that is no error.
    ASSERT_TRUE(run("wintitle('Alpha', 'Other')\ne = LastError"));
    EXPECT_EQ(var("e"), "0");
    EXPECT_TRUE(seen("Alpha native").has_value());
    // A missing window is not found.
    ASSERT_TRUE(run("wintitle('No such window', 'x')\ne = LastError"));
    // The number depends on the function: winzoom reports 1042 for a missing window in a later
    // test.
    EXPECT_EQ(var("e"), "1046");
}

TEST_F(OnKWin, FixedSizeAndDialogWindowsAreLeftOutOfTheArrangement)
{
    Process fixed = native_window("Delta fixed", {"--fixed", "--size", "220x120"});
    // One process opens both windows, the dialog belonging to the main one, which the owner check
    // below relies on.
    Process owner = native_window("Epsilon main", {"--dialog", "Epsilon dialog"});
    ASSERT_TRUE(eventually([&] { return seen("Delta fixed") && seen("Epsilon dialog"); }));
    EXPECT_FALSE(desktop.window(id("Delta"), field::Style)->style & ws::ThickFrame);
    const auto dialog = desktop.window(id("Epsilon dialog"), field::Style | field::Owner);
    EXPECT_TRUE(dialog->style & ws::Popup);
    EXPECT_EQ(dialog->owner, id("Epsilon main"));
    // Taken before the arrangement, so that the end of the test can show that neither frame moved.
    const platform::Rect fixed_before = seen("Delta fixed")->frame, dialog_before = seen("Epsilon dialog")->frame;
    // Gamma is iconized before the list is made, so takes_part() judges it by its iconic style.
    ASSERT_TRUE(run("winiconize('Gamma')"));
    ASSERT_TRUE(eventually([&] { return seen("Gamma term")->minimized; }));
    // The place in this list decides which rectangle a window must get. With three titles there
    // have to be three rectangles, and order[0] belongs at rects[0].
    std::vector<std::string> order;
    for (const auto& w : desktop.windows(field::Style | field::Title))
        if (library::takes_part(w.style)) order.push_back(w.title);
    ASSERT_TRUE(run("winarrange(@tile)"));
    const auto rects = library::arrange_layout(library::ArrangeStyle::Arrange, static_cast<int>(order.size()),
                                               library::arrange_grid(desktop.metrics()));
    // Stops the test here if the counts differ, because the loop uses one index for both lists.
    ASSERT_EQ(order.size(), rects.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE(eventually([&] { return seen(order[i])->frame == rects[i]; }))
            << order[i] << " at " << text_of(seen(order[i])->frame) << " instead of " << text_of(rects[i]);
    EXPECT_EQ(seen("Delta fixed")->frame, fixed_before);
    EXPECT_EQ(seen("Epsilon dialog")->frame, dialog_before);
    ASSERT_TRUE(run("winshow('Gamma')"));
}

TEST_F(OnKWin, WindowsThatGoAwayMeanwhileAreNotFound)
{
    Process p = native_window("Short-lived native");
    ASSERT_TRUE(eventually([&] { return seen("Short-lived native").has_value(); }));
    // The id is kept beyond the window's life, so the calls below show what a caller meets who
    // holds on to an old one.
    const DesktopWindow w = id("Short-lived");
    ASSERT_NE(w, 0u);
    stop(p);
    // Waits until KWin itself has let go of the window. Without this the calls below could still
    // reach it.
    ASSERT_TRUE(eventually([&] { return !seen("Short-lived native"); }));
    // Each call with the old id has to report failure by its result, and the id must not turn up
    // in a new list either.
    EXPECT_FALSE(desktop.window(w, field::All));
    EXPECT_FALSE(desktop.post_syscommand(w, platform::SysCommand::Close));
    EXPECT_FALSE(desktop.show(w, platform::ShowCommand::Hide));
    EXPECT_FALSE(desktop.set_position(w, {0, 0, 100, 100}));
    EXPECT_FALSE(desktop.set_title(w, "x"));
    EXPECT_FALSE(desktop.activate(w));
    for (const auto& info : desktop.windows(field::All)) EXPECT_NE(info.id, w);
    ASSERT_TRUE(run("winzoom('Short-lived')\ne = LastError"));
    EXPECT_EQ(var("e"), "1042");
}

TEST_F(OnKWin, WincloseAndWinwaitclsEndANativeProgram)
{
    Process p = native_window("Doomed native");
    ASSERT_TRUE(eventually([&] { return seen("Doomed native").has_value(); }));
    // winclose only asks the program to close, so winwaitcls follows to hold the script until the
    // window is gone.
    ASSERT_TRUE(run("winclose('Doomed')\nwinwaitcls('Doomed')\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(p, 10000ms));
    // No polling is needed here, as winwaitcls and the end of the process have both been waited
    // for.
    EXPECT_FALSE(seen("Doomed native"));
}

TEST_F(OnKWin, WincloseallClosesWhatNoKeyNames)
{
    Process p = native_window("Closable native");
    Process q = spawn({"xterm", "-T", "Closable term", "-geometry", "20x4+500+500"}, Platform::X11);
    ASSERT_TRUE(eventually([&] { return seen("Closable native") && seen("Closable term"); }));
    // The arguments name the windows to keep. A shared window left out of them would be closed and
    // be missing from the tests that follow.
    ASSERT_TRUE(run("wincloseall('Alpha', 'Beta', 'Gamma')\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(p, 10000ms));
    EXPECT_TRUE(ended(q, 10000ms));
    EXPECT_TRUE(seen("Alpha native") && seen("Beta native") && seen("Gamma term"));
}

TEST_F(OnKWin, WinwaitclsWaitsForTheChangeAndEndsOnTheCancelRequest)
{
    // run() blocks this thread in winwaitcls, as nobody closes Alpha, so the cancel request has to
    // come from a second thread.
    std::thread cancel([this] {
        std::this_thread::sleep_for(300ms);
        script.in.flags.cancel_request = true;
    });
    // A cancelled script makes run() return false, and the statement after the wait is never
    // reached, so b stays undefined.
    ASSERT_FALSE(run("winwaitcls('Alpha')\nb = 1"));
    cancel.join();
    EXPECT_EQ(var("b"), "<undefined>");
}

TEST_F(OnKWin, ShowCommandsReachTheFirstWindowOfAStartedProgram)
{
    struct Case {
        const char* title;
        platform::ShowCommand command;
        // The whole state is passed along with the window because the zoomed case compares the
        // frame with the maximize area.
        std::function<bool(const testsupport::KWinWindow&, const testsupport::KWinState&)> holds;
    };
    const std::vector<Case> cases = {
        {"Started icon", platform::ShowCommand::MinNoActive,
         [](const auto& w, const auto&) { return w.minimized; }},
        {"Started zoomed", platform::ShowCommand::Maximized,
         [](const auto& w, const auto& s) { return w.frame == s.area; }},
        {"Started hidden", platform::ShowCommand::Hide,
         [](const auto& w, const auto&) { return w.minimized && w.skip_taskbar; }},
    };
    for (const Case& c : cases) {
        Process p = native_window(c.title);
        // The command is filed under the process id straight after the start, when the window may
        // not exist yet, and stays pending until it has been applied.
        desktop.apply_show_command(p.pid, c.command);
        // Gives up after 200 rounds of at most 50 ms, about 10 s, so a command that is never
        // applied fails the test instead of hanging it.
        for (int k = 0; k < 200 && desktop.show_commands_pending(); ++k) desktop.wait_change(50);
        EXPECT_FALSE(desktop.show_commands_pending()) << c.title;
        EXPECT_TRUE(eventually([&] {
            const auto s = look();
            const auto* w = s.by_caption(c.title);
            return w && c.holds(*w, s);
        })) << c.title;
    }
}

// KWin lets go of a call after 25 s, and may drop the script itself: the next request loads
// it again, and is answered.
TEST_F(OnKWin, TheScriptIsLoadedAgainWhenItsCallGrewOldOrItWasDropped)
{
    ASSERT_NE(id("Alpha"), 0u);
    EXPECT_EQ(service.loads(), 1);
    // With a lifetime of zero the waiting call counts as too old at the next request, which spares
    // the test the real wait.
    service.set_poll_lifetime(0ms);
    EXPECT_NE(id("Alpha"), 0u);
    EXPECT_EQ(service.loads(), 2);
    // Puts the normal lifetime back, so that the third load can only come from the unloading
    // below.
    service.set_poll_lifetime(host::kwin::KWinWindowService::PollLifetime);
    // Unloaded behind the program's back: no answer comes, and the script is loaded again.
    host::dbus::Message m = host::dbus::method_call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript");
    // The signature has to describe the body, which is a single string, the script's name.
    m.signature = "s";
    host::dbus::Writer w;
    w.string(service.script_name());
    m.body = w.take();
    // Sent over the probe's connection, so the service is not involved and has to find out by
    // itself that its script is gone.
    ASSERT_TRUE(s_probe->bus().call_ok(std::move(m), 3000));
    EXPECT_NE(id("Alpha"), 0u);
    EXPECT_EQ(service.loads(), 3);
}

// Only KWin may hand the program answers; anyone else's call is refused and changes nothing.
TEST_F(OnKWin, CallsFromAnyoneButKWinAreRefused)
{
    // A genuine request first, so that the service is in contact with KWin when the forged call
    // arrives.
    ASSERT_NE(id("Alpha"), 0u);
    host::dbus::Message fake = host::dbus::method_call(service.bus_name(), "/org/baylark/KWinWindows",
                                                       "org.baylark.KWinWindows", "Poll");
    fake.signature = "s";
    host::dbus::Writer w;
    // Shaped like an answer with one window in it. Had it been accepted, the search for "Forged"
    // below would find an id other than 0.
    w.string(R"({"n":99,"ok":true,"windows":[["x","Forged","c",1,0,0,10,10,0,0,10,10,0,"",0,0]]})");
    fake.body = w.take();
    std::optional<host::dbus::Message> reply;
    // The call blocks until it is answered or 3 s have passed, so it runs in its own thread while
    // this one keeps the desktop waiting for messages and able to refuse it.
    std::thread peer([&] { reply = s_probe->bus().call(std::move(fake), 3000); });
    for (int k = 0; k < 100 && !reply; ++k) desktop.wait_change(20);
    peer.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, host::dbus::MessageType::Error);
    EXPECT_EQ(reply->error_name, "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(id("Forged"), 0u);
    // The refusal must not disturb the real channel either: KWin's windows are still found.
    EXPECT_NE(id("Alpha"), 0u);
}

} // namespace
