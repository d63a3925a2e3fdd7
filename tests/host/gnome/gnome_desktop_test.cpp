// The window functions on a real GNOME Shell (run under tests/support/with-desktop --wayland
// gnome, with Baylark's extension installed and enabled as a user would): native Wayland
// windows (the Qt test window: plain, fixed-size, with a modal dialog) and an XWayland xterm,
// every function checked by reading Mutter's state back through the tests' own probe
// extension; input activity from Mutter's idle monitor, typed on its virtual keyboard; and,
// without the extension, the clear word of how to enable it.
#include "dll/bl_dll.h"
#include "host/compositor/service_desktop.h"
#include "host/gnome/gnome_idle_activity.h"
#include "host/gnome/gnome_window_service.h"
#include "host/x11/record_hook.h"
#include "library/window_arrangement.h"
#include "library/window_functions.h"
#include "tests/host/gnome/gnome_probe.h"
#include "tests/support/desktop_clients.h"
#include "tests/support/desktop_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;
using platform::DesktopWindow;
namespace ws = platform::ws;
namespace field = platform::field;

// Runs script functions and direct desktop calls against live windows, then reads the outcome back
// through the probe, which does not share the code under test. The probe and three windows are
// started once and shared by the tests of the fixture, while the service, desktop and interpreter
// are new for each test. A test that hides or iconizes a shared window therefore changes what
// later tests meet. The shell applies changes in its own time, so the probe's view is polled with
// eventually. The last test stands outside the fixture because it needs a session without the
// extension.
std::string text_of(const platform::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

class OnGnome : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_probe = new GnomeProbe();
        ASSERT_TRUE(s_probe->open()) << "the tests' probe extension is not on the session bus";
        // The explicit app id is what the class name of this window is later compared with.
        s_alpha = new Process(native_window("Alpha native", {"--app-id", "org.baylark.alpha", "--size", "300x200"}));
        s_beta = new Process(native_window("Beta native", {"--size", "280x180"}));
        // Started on X11, so that one of the three shared windows comes through XWayland.
        s_gamma = new Process(spawn({"xterm", "-T", "Gamma term", "-geometry", "40x8+20+20"}, Platform::X11));
        // A started process has no window yet; without this wait the first test could look up
        // titles that do not exist.
        ASSERT_TRUE(eventually([] {
            const auto s = s_probe->state();
            return s && s->by_title("Alpha native") && s->by_title("Beta native") && s->by_title("Gamma term");
        }));
    }
    static void TearDownTestSuite()
    {
        // After a setup that stopped at a failed assertion some of these are still null, and
        // deleting null does nothing.
        delete s_alpha;
        delete s_beta;
        delete s_gamma;
        delete s_probe;
    }

    OnGnome() : desktop(service), script(desktop) {}

    bool run(std::string_view lines) { return script.run(lines); }
    std::string var(std::string_view name) { return script.var(name); }
    std::string text(std::string_view name) { return script.text(name); }
    // A failed reading becomes an empty state, so to the callers it looks like a desktop without
    // windows.
    static GnomeState look()
    {
        auto s = s_probe->state();
        return s ? *s : GnomeState{};
    }
    // Returns a copy, because by_title points into the local state, which is gone when this
    // returns. Nothing means either that no window has this title or that the probe gave no
    // answer.
    static std::optional<GnomeWindow> seen(const std::string& title)
    {
        const auto s = look();
        const GnomeWindow* w = s.by_title(title);
        return w ? std::optional<GnomeWindow>(*w) : std::nullopt;
    }
    // Looks the window up through the code under test, unlike seen, which asks the probe. The
    // start of a title is enough, as Alpha for Alpha native, and 0 means that none was found.
    DesktopWindow id(const std::string& title) { return library::find_window(desktop, title); }

    static GnomeProbe* s_probe;
    static Process *s_alpha, *s_beta, *s_gamma;

    // These three must stay in this order: members are constructed as declared, the desktop is
    // built on the service and the script on the desktop.
    host::gnome::GnomeWindowService service;
    host::compositor::ServiceDesktop desktop;
    DesktopInterpreter script;
};

GnomeProbe* OnGnome::s_probe = nullptr;
Process *OnGnome::s_alpha = nullptr, *OnGnome::s_beta = nullptr, *OnGnome::s_gamma = nullptr;

TEST_F(OnGnome, ItemizewinListsNativeAndXWaylandWindowsTopmostFirst)
{
    ASSERT_TRUE(service.available()) << service.problem();
    ASSERT_TRUE(run("a = itemizewin('')"));
    const std::string list = text("a");
    // The tab pins the end of the title, so a longer title that merely starts the same does not
    // match.
    for (const char* title : {"Alpha native\t", "Beta native\t", "Gamma term\t"})
        EXPECT_NE(list.find(title), std::string::npos) << list;
    EXPECT_EQ(list.find("gnome-shell"), std::string::npos) << "the Shell's own window is none of the user's";
    const auto s = look();
    // Which window ends up on top depends on the shell's placing, so the probe is asked instead of
    // assuming an order. Only the topmost one is compared with the other two.
    const std::string top = s.topmost_of({"Alpha native", "Beta native", "Gamma term"});
    for (const char* other : {"Alpha native", "Beta native", "Gamma term"})
        if (other != top) EXPECT_LT(list.find(top), list.find(other)) << list;
    const auto info = desktop.window(id("Alpha"), field::All);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->class_name, "org.baylark.alpha");
    EXPECT_EQ(info->pid, s_alpha->pid);
    EXPECT_TRUE(info->style & ws::Visible);
    // ThickFrame stands for a window that can be resized and Popup for a dialog; the arrangement
    // test checks the opposite of both.
    EXPECT_TRUE(info->style & ws::ThickFrame);
    EXPECT_FALSE(info->style & ws::Popup);
    // GNOME Shell may still be placing the new windows: the two views agree once it is done.
    EXPECT_TRUE(eventually([&] { return desktop.window(id("Alpha"), field::Rect)->rect == seen("Alpha native")->frame; }));
    const auto term = desktop.window(id("Gamma"), field::Class | field::Pid);
    ASSERT_TRUE(term);
    EXPECT_EQ(term->class_name, "XTerm");
    EXPECT_EQ(term->pid, s_gamma->pid);
}

TEST_F(OnGnome, WinplaceLandsTheFrameOnTheRectangle)
{
    const platform::ScreenMetrics m = desktop.metrics();
    // The script's coordinates are turned into pixels by place_rect from these metrics, so a
    // session of another size shows up here first.
    EXPECT_EQ(m.width, 1280);
    EXPECT_EQ(m.height, 800);
    ASSERT_TRUE(run("winplace(100, 100, 600, 700, 'Alpha')\nwinplace(500, 100, 900, 500, 'Gamma')\ne = LastError"));
    EXPECT_EQ(var("e"), "0");
    const platform::Rect want = library::place_rect(100, 100, 600, 700, m);
    EXPECT_TRUE(eventually([&] { return seen("Alpha native")->frame == want; })) << text_of(seen("Alpha native")->frame);
    EXPECT_EQ(desktop.window(id("Alpha"), field::Rect)->rect, want);
    const platform::Rect term = library::place_rect(500, 100, 900, 500, m);
    // An xterm takes its size in whole character cells, so only its corner can be exact. Width and
    // height may be off by less than 10 and 20 pixels.
    EXPECT_TRUE(eventually([&] {
        const platform::Rect r = seen("Gamma term")->frame;
        return r.left == term.left && r.top == term.top && std::abs(r.width() - term.width()) < 10 &&
               std::abs(r.height() - term.height()) < 20;
    })) << text_of(seen("Gamma term")->frame);
}

TEST_F(OnGnome, IconizeZoomShowAndHide)
{
    ASSERT_TRUE(run("winiconize('Beta')"));
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->minimized; }));
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Minimize);
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !seen("Beta native")->minimized; }));
    ASSERT_TRUE(run("winzoom('Beta')"));
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->maximized; }));
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Maximize);
    // The same winshow that brought the window back from an icon also has to undo the zoom.
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !seen("Beta native")->maximized; }));
    ASSERT_TRUE(run("winhide('Beta')"));
    // To Mutter a hidden window is just a minimized one, so this is all the probe can show of
    // winhide.
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->minimized; }));
    // A hidden window stays in the list, and hiding it a second time is no error.
    ASSERT_TRUE(run("a = itemizewin('')\nwinhide('Beta')\nb = LastError"));
    EXPECT_NE(text("a").find("Beta native\t"), std::string::npos);
    EXPECT_EQ(var("b"), "0");
    const auto hidden = desktop.window(id("Beta"), field::Style);
    // The desktop has to tell hidden from iconized although the probe reports minimized for both:
    // after winiconize the Minimize bit was set, here neither bit is.
    EXPECT_FALSE(hidden->style & ws::Visible);
    EXPECT_FALSE(hidden->style & ws::Minimize);
    // The hidden window is listed behind one that is still shown.
    EXPECT_GT(text("a").find("Beta native"), text("a").find("Alpha native"));
    // Also puts the shared window back for the tests that follow.
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !seen("Beta native")->minimized; }));
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Visible);
}

TEST_F(OnGnome, WinactivateAndWingetact)
{
    for (const char* title : {"Alpha native", "Gamma term", "Beta native"}) {
        ASSERT_TRUE(run(std::string("winactivate('") + title + "')"));
        // Activation has to do two things, give the focus and raise the window above the other
        // two.
        EXPECT_TRUE(eventually([&] {
            const auto s = look();
            return s.by_title(title)->focus && s.topmost_of({"Alpha native", "Beta native", "Gamma term"}) == title;
        })) << title;
        ASSERT_TRUE(run("a = wingetact()"));
        EXPECT_EQ(var("a"), title);
    }
    // The loop ended on Beta, so Alpha starts without the focus; activating it must both restore
    // and focus it.
    ASSERT_TRUE(run("winiconize('Alpha')"));
    ASSERT_TRUE(eventually([&] { return seen("Alpha native")->minimized; }));
    ASSERT_TRUE(run("winactivate('Alpha')"));
    EXPECT_TRUE(eventually([&] {
        const auto w = seen("Alpha native");
        return !w->minimized && w->focus;
    }));
}

TEST_F(OnGnome, FixedSizeAndDialogWindowsAreLeftOutOfTheArrangement)
{
    Process fixed = native_window("Delta fixed", {"--fixed", "--size", "220x120"});
    Process owner = native_window("Epsilon main", {"--dialog", "Epsilon dialog"});
    ASSERT_TRUE(eventually([&] { return seen("Delta fixed") && seen("Epsilon dialog"); }));
    EXPECT_FALSE(desktop.window(id("Delta"), field::Style)->style & ws::ThickFrame);
    const auto dialog = desktop.window(id("Epsilon dialog"), field::Style | field::Owner);
    EXPECT_TRUE(dialog->style & ws::Popup);
    EXPECT_EQ(dialog->owner, id("Epsilon main"));
    // Taken before the arrangement, to prove afterwards that the fixed window was not moved.
    const platform::Rect fixed_before = seen("Delta fixed")->frame;
    // An xterm sizes itself in whole character cells and could not land exactly on a tile, as the
    // comparison below demands.
    ASSERT_TRUE(run("winiconize('Gamma')"));
    ASSERT_TRUE(eventually([&] { return seen("Gamma term")->minimized; }));
    // Noted before arranging, because the rectangles are matched to the windows by index: the
    // first window in the list gets the first rectangle.
    std::vector<std::string> order;
    for (const auto& w : desktop.windows(field::Style | field::Title))
        if (library::takes_part(w.style)) order.push_back(w.title);
    ASSERT_TRUE(run("winarrange(@tile)"));
    const auto rects = library::arrange_layout(library::ArrangeStyle::Arrange, static_cast<int>(order.size()),
                                               library::arrange_grid(desktop.metrics()));
    // Has to stop the test on a mismatch, since the loop indexes both vectors with the same i.
    ASSERT_EQ(order.size(), rects.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE(eventually([&] { return seen(order[i])->frame == rects[i]; }))
            << order[i] << " at " << text_of(seen(order[i])->frame) << " instead of " << text_of(rects[i]);
    EXPECT_EQ(seen("Delta fixed")->frame, fixed_before);
    // Gamma is shared, so it is brought back for later tests.
    ASSERT_TRUE(run("winshow('Gamma')"));
}

TEST_F(OnGnome, WindowsThatGoAwayMeanwhileAreNotFound)
{
    Process p = native_window("Short-lived native");
    ASSERT_TRUE(eventually([&] { return seen("Short-lived native").has_value(); }));
    const DesktopWindow w = id("Short-lived");
    // Without a real id the refusals below would prove nothing about a window that has gone.
    ASSERT_NE(w, 0u);
    stop(p);
    // The end of the process and the removal of its window are separate events, so the stale id is
    // used only once the shell has dropped the window.
    ASSERT_TRUE(eventually([&] { return !seen("Short-lived native"); }));
    EXPECT_FALSE(desktop.window(w, field::All));
    EXPECT_FALSE(desktop.post_syscommand(w, platform::SysCommand::Close));
    EXPECT_FALSE(desktop.show(w, platform::ShowCommand::Hide));
    EXPECT_FALSE(desktop.set_position(w, {0, 0, 100, 100}));
    EXPECT_FALSE(desktop.activate(w));
    for (const auto& info : desktop.windows(field::All)) EXPECT_NE(info.id, w);
}

TEST_F(OnGnome, WincloseWinwaitclsAndWincloseall)
{
    Process doomed = native_window("Doomed native");
    ASSERT_TRUE(eventually([&] { return seen("Doomed native").has_value(); }));
    // winclose only asks the window to close; winwaitcls then waits until it is gone, and
    // LastError 0 shows that this did not fail.
    ASSERT_TRUE(run("winclose('Doomed')\nwinwaitcls('Doomed')\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(doomed, 10000ms));
    Process p = native_window("Closable native");
    Process q = spawn({"xterm", "-T", "Closable term", "-geometry", "20x4+500+500"}, Platform::X11);
    ASSERT_TRUE(eventually([&] { return seen("Closable native") && seen("Closable term"); }));
    // The arguments name the windows to keep, which here are the three shared ones; the native
    // window and the xterm started above must both go.
    ASSERT_TRUE(run("wincloseall('Alpha', 'Beta', 'Gamma')\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(p, 10000ms));
    EXPECT_TRUE(ended(q, 10000ms));
    EXPECT_TRUE(seen("Alpha native") && seen("Beta native") && seen("Gamma term"));
}

TEST_F(OnGnome, ShowCommandsReachTheFirstWindowOfAStartedProgram)
{
    struct Case {
        const char* title;
        platform::ShowCommand command;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*holds)(const GnomeWindow&);
    };
    const std::vector<Case> cases = {
        {"Started icon", platform::ShowCommand::MinNoActive, [](const GnomeWindow& w) { return w.minimized; }},
        {"Started zoomed", platform::ShowCommand::Maximized, [](const GnomeWindow& w) { return w.maximized; }},
        {"Started hidden", platform::ShowCommand::Hide, [](const GnomeWindow& w) { return w.minimized; }},
    };
    for (const Case& c : cases) {
        Process p = native_window(c.title);
        // The command is given by process id straight after the start, when the window may not
        // exist yet, so the desktop has to hold it until one appears.
        desktop.apply_show_command(p.pid, c.command);
        // Pending commands are carried out while waiting for changes. The limit of 200 rounds ends
        // the loop if the window never comes.
        for (int k = 0; k < 200 && desktop.show_commands_pending(); ++k) desktop.wait_change(50);
        EXPECT_FALSE(desktop.show_commands_pending()) << c.title;
        EXPECT_TRUE(eventually([&] {
            const auto w = seen(c.title);
            return w && c.holds(*w);
        })) << c.title;
    }
}

// A notice of change counts only from the extension's own GNOME Shell.
TEST_F(OnGnome, ChangesAreTakenFromTheShellAlone)
{
    ASSERT_NE(id("Alpha"), 0u);
    // Drains the notices left by earlier windows until one wait passes quietly, or they would be
    // taken for the forged one.
    while (desktop.wait_change(200)) {
    }
    // Path, interface and member are those of the real notice, so the sender is what gives it
    // away: it goes out on the probe's connection.
    host::dbus::Message forged;
    forged.type = host::dbus::MessageType::Signal;
    forged.path = "/org/baylark/Windows";
    forged.interface = "org.baylark.Windows1";
    forged.member = "Changed";
    // If the signal were never sent, the silence checked next would pass for the wrong reason.
    ASSERT_NE(s_probe->bus().send(forged), 0u);
    EXPECT_FALSE(desktop.wait_change(500));
    // A real change is told.
    Process p = native_window("Changing native");
    // Shows that the silence before came from refusing the sender and not from a service that
    // hears nothing.
    EXPECT_TRUE(eventually([&] { return desktop.wait_change(100); }));
}

TEST_F(OnGnome, KeysTypedReachTheIdleCounterThroughTheIdleMonitor)
{
    host::gnome::GnomeIdleActivity activity;
    ASSERT_TRUE(activity.available());
    host::x11::feed_record_hook(activity);
    int others = 0;
    // The callback counts the messages that announce activity, told by WmUser with a wparam of 0.
    const std::uint32_t window = bldll::register_window("BaylarkIsGreat", [&](const bldll::Message& m) {
        if (m.message == bldll::WmUser && m.wparam == 0) ++others;
        return 0;
    });
    ASSERT_NE(window, 0u);
    INSTALLRECORD(1, window);
    QUERYACTIVITY(0, 1);
    QUERYACTIVITY(1, 60);
    // Before any key the call gives back the 60 passed to it; after the two keys the same call
    // gives 0.
    EXPECT_EQ(QUERYACTIVITY(1, 60), 60u);
    ASSERT_TRUE(s_probe->start_keyboard());
    // Two keys, one after the other has been seen: each is its own resumption.
    for (int key = 0; key < 2; ++key) {
        // Taken anew for each key, so one message cannot count for both.
        const int before = others;
        ASSERT_TRUE(s_probe->type_key(0x61 + key)); // a, b
        // Both steps are needed in each round: the first takes in what the idle monitor reported,
        // the second hands waiting messages to the callback.
        EXPECT_TRUE(eventually([&] {
            activity.handle_pending();
            bldll::dispatch_incoming(0);
            return others > before;
        })) << "key " << key;
    }
    EXPECT_EQ(QUERYACTIVITY(1, 60), 0u);
    QUERYACTIVITY(0, 0);
    INSTALLRECORD(0, 0);
    // The callback holds a reference to the local counter, so it must be unregistered before the
    // test returns.
    bldll::unregister_window(window);
}

// Run without the extension (a test of its own): the service says how to enable it, and the
// desktop has no windows to act on.
TEST(GnomeWithoutExtension, SaysHowToEnableIt)
{
    host::gnome::GnomeWindowService service;
    EXPECT_FALSE(service.available());
    EXPECT_NE(service.problem().find("gnome-extensions enable baylark-windows@baylark"), std::string::npos) << service.problem();
    host::compositor::ServiceDesktop desktop(service);
    DesktopInterpreter script(desktop);
    // A real window is open, so the empty list below comes from the missing extension and not from
    // an empty desktop.
    Process p = native_window("Unseen native");
    // The script runs to its end: a winclose that finds nothing reports through LastError and does
    // not stop it.
    ASSERT_TRUE(script.run("a = itemizewin('')\nwinclose('Unseen')\ne = LastError"));
    EXPECT_EQ(script.text("a"), "");
    EXPECT_EQ(script.var("e"), "1039");
}

} // namespace
