// The window functions on a real compositor with a window service inside it, one row per
// compositor: KWin (run under with-desktop --wayland kwin) and GNOME Shell with Baylark's
// extension (--wayland gnome); BAYLARK_TEST_COMPOSITOR names the one that runs. Clients:
// native Wayland windows (the Qt test window: plain, fixed-size, with a modal dialog) and an
// XWayland xterm; every function is checked by reading the compositor's state back through the
// test's own probe, never through the code under test.
#include "host/compositor/service_desktop.h"
#include "host/gnome/gnome_window_service.h"
#include "host/kwin/kwin_window_service.h"
#include "library/window_arrangement.h"
#include "library/window_functions.h"
#include "tests/host/gnome/gnome_probe.h"
#include "tests/host/kwin/kwin_probe.h"
#include "tests/support/desktop_clients.h"
#include "tests/support/desktop_interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;
using platform::DesktopWindow;
namespace ws = platform::ws;
namespace field = platform::field;

// What differs from one compositor to the next.
struct Row {
    std::string name;
    // A factory and not an instance: the fixture makes a fresh service for each test, and the
    // arrangement test makes one more to play a second program.
    std::function<std::unique_ptr<host::compositor::WindowService>()> service;
    std::function<std::unique_ptr<CompositorProbe>()> probe;
    std::string xterm_class; // the class the compositor gives an X client (resource class or WM_CLASS)
    bool hide_off_taskbar;   // a hidden window also leaves the task bar
};

const std::vector<Row>& rows()
{
    // Built on the first call and left unchanged afterwards, so the pointers running_row() hands
    // out into it stay valid through the tests.
    static const std::vector<Row> table = {
        {"kwin", [] { return std::make_unique<host::kwin::KWinWindowService>(); },
         [] { return std::make_unique<KWinProbe>(); }, "xterm", true},
        {"gnome", [] { return std::make_unique<host::gnome::GnomeWindowService>(); },
         [] { return std::make_unique<GnomeProbe>(); }, "XTerm", false},
    };
    return table;
}

const Row* running_row()
{
    const char* name = std::getenv("BAYLARK_TEST_COMPOSITOR");
    // An unset variable matches no row, just as an unknown name does. The null that comes back
    // stops the suite at its first assertion, so a run without a compositor counts as a failure
    // and is not passed over.
    for (const Row& r : rows())
        if (name && r.name == name) return &r;
    return nullptr;
}

std::string text_of(const platform::Rect& r)
{
    // Edges, not sizes: a window at 100,100 that is 300 wide and 200 high reads 100,100,400,300.
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

class OnCompositor : public ::testing::Test {
protected:
    // Runs once for the whole suite. The three clients started here are shared by the tests, so a
    // test that iconizes, hides or zooms one and leaves it so changes what the next test finds.
    // The steps build on each other: the row gives the probe, and the probe has to be open before
    // anything can be waited for.
    static void SetUpTestSuite()
    {
        s_row = running_row();
        ASSERT_NE(s_row, nullptr) << "BAYLARK_TEST_COMPOSITOR names no row (kwin, gnome)";
        // The static raw pointer takes over ownership here, and TearDownTestSuite deletes it.
        s_probe = s_row->probe().release();
        ASSERT_TRUE(s_probe->open()) << "the probe of " << s_row->name << " is not on the session bus";
        s_alpha = new Process(native_window("Alpha native", {"--app-id", "org.baylark.alpha", "--size", "300x200"}));
        s_beta = new Process(native_window("Beta native", {"--size", "280x180"}));
        // The geometry is 40 columns by 8 rows of characters, not pixels, which is why the
        // placement test allows this window some slack in its size.
        s_gamma = new Process(spawn({"xterm", "-T", "Gamma term", "-geometry", "40x8+20+20"}, Platform::X11));
        // A failed look counts as not there yet, so the wait goes on until one single state holds
        // all three titles.
        ASSERT_TRUE(eventually([] {
            const auto s = s_probe->state();
            return s && s->by_title("Alpha native") && s->by_title("Beta native") && s->by_title("Gamma term");
        }));
        // And the compositor has taken them on: its service lists them.
        const auto service = s_row->service();
        ASSERT_TRUE(eventually([&] {
            std::vector<host::compositor::ServiceWindow> list;
            if (!service->list(list)) return false;
            int found = 0;
            // Each matching title adds 1, so exactly 3 means that each client is listed and no
            // title twice over.
            for (const auto& w : list) found += w.title == "Alpha native" || w.title == "Beta native" || w.title == "Gamma term";
            return found == 3;
        }));
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so this also holds when the setup stopped early
        // and left some of these unset.
        delete s_alpha;
        delete s_beta;
        delete s_gamma;
        delete s_probe;
    }

    OnCompositor() : service(s_row->service()), desktop(*service), script(desktop) {}

    bool run(std::string_view lines) { return script.run(lines); }
    std::string var(std::string_view name) { return script.var(name); }
    std::string text(std::string_view name) { return script.text(name); }
    static ProbedState look()
    {
        // A look that failed becomes a state without windows, so callers see "no such window" and
        // eventually() tries again.
        auto s = s_probe->state();
        return s ? *s : ProbedState{};
    }
    static std::optional<ProbedWindow> seen(const std::string& title)
    {
        // The state is a local copy and by_title points into it, so the window itself is copied
        // out before the state goes.
        const auto s = look();
        const ProbedWindow* w = s.by_title(title);
        return w ? std::optional<ProbedWindow>(*w) : std::nullopt;
    }
    // Asks the code under test, unlike seen(). The start of a title is enough, so "Alpha" finds
    // "Alpha native", while seen() needs the whole title. No match gives 0.
    DesktopWindow id(const std::string& title) { return library::find_window(desktop, title); }
    // A new window is there for the compositor (the probe) and for the desktop (its search).
    bool appears(std::initializer_list<const char*> titles)
    {
        // Both views are asked in each round, since the probe may know of a window before the
        // service tells the desktop, or the other way round.
        return eventually([&] {
            for (const char* t : titles)
                if (!seen(t) || id(t) == 0) return false;
            return true;
        });
    }

    static const Row* s_row;
    static CompositorProbe* s_probe;
    static Process *s_alpha, *s_beta, *s_gamma;

    // The order of these three matters: members are built in the order they are declared, the
    // desktop is made on the service and the interpreter on the desktop. They are destroyed in
    // reverse, so none outlives what it stands on.
    std::unique_ptr<host::compositor::WindowService> service;
    host::compositor::ServiceDesktop desktop;
    DesktopInterpreter script;
};

const Row* OnCompositor::s_row = nullptr;
CompositorProbe* OnCompositor::s_probe = nullptr;
Process *OnCompositor::s_alpha = nullptr, *OnCompositor::s_beta = nullptr, *OnCompositor::s_gamma = nullptr;

TEST_F(OnCompositor, ItemizewinListsNativeAndXWaylandWindowsTopmostFirst)
{
    ASSERT_TRUE(service->available()) << service->problem();
    ASSERT_TRUE(run("a = itemizewin('')"));
    const std::string list = text("a");
    // The tab that separates the items belongs to the search, so a title that merely begins with
    // one of these does not count.
    for (const char* title : {"Alpha native\t", "Beta native\t", "Gamma term\t"})
        EXPECT_NE(list.find(title), std::string::npos) << list;
    EXPECT_EQ(list.find("gnome-shell"), std::string::npos) << "the Shell's own window is none of the user's";
    const auto s = look();
    // Which client ended on top depends on how they came up, so the probe is asked, and the list
    // is held to its answer. Only the topmost is compared with the other two.
    const std::string top = s.topmost_of({"Alpha native", "Beta native", "Gamma term"});
    for (const char* other : {"Alpha native", "Beta native", "Gamma term"})
        if (other != top) {
            EXPECT_LT(list.find(top), list.find(other)) << list;
        }
    EXPECT_EQ(library::find_window(desktop, "alpha"), 0u); // letter case counts
    const auto info = desktop.window(id("Alpha"), field::All);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "Alpha native");
    EXPECT_EQ(info->class_name, "org.baylark.alpha");
    EXPECT_EQ(info->pid, s_alpha->pid);
    EXPECT_TRUE(info->style & ws::Visible);
    EXPECT_TRUE(info->style & ws::ThickFrame);
    EXPECT_FALSE(info->style & ws::Popup);
    // The compositor may still be placing the new windows: the two views agree once it is done.
    EXPECT_TRUE(eventually([&] { return desktop.window(id("Alpha"), field::Rect)->rect == seen("Alpha native")->frame; }));
    const auto term = desktop.window(id("Gamma"), field::Class | field::Pid);
    ASSERT_TRUE(term);
    EXPECT_EQ(term->class_name, s_row->xterm_class);
    EXPECT_EQ(term->pid, s_gamma->pid);
}

TEST_F(OnCompositor, WinplaceLandsTheFrameOnTheRectangle)
{
    const platform::ScreenMetrics m = desktop.metrics();
    // The run needs an output of exactly 1280 by 800. The rectangles expected below are computed
    // from these metrics.
    EXPECT_EQ(m.width, 1280);
    EXPECT_EQ(m.height, 800);
    ASSERT_TRUE(run("winplace(100, 100, 600, 700, 'Alpha')\nwinplace(500, 100, 900, 500, 'Gamma')\ne = LastError"));
    EXPECT_EQ(var("e"), "0");
    const platform::Rect want = library::place_rect(100, 100, 600, 700, m);
    EXPECT_TRUE(eventually([&] { return seen("Alpha native")->frame == want; })) << text_of(seen("Alpha native")->frame);
    EXPECT_EQ(desktop.window(id("Alpha"), field::Rect)->rect, want);
    // A terminal keeps to whole character cells: its corner is placed exactly, its size to a cell.
    const platform::Rect term = library::place_rect(500, 100, 900, 500, m);
    // The corner must match to the pixel. The width may be off by up to 9 and the height by up to
    // 19, since the terminal rounds its size to whole cells.
    EXPECT_TRUE(eventually([&] {
        const platform::Rect r = seen("Gamma term")->frame;
        return r.left == term.left && r.top == term.top && std::abs(r.width() - term.width()) < 10 &&
               std::abs(r.height() - term.height()) < 20;
    })) << text_of(seen("Gamma term")->frame);
}

TEST_F(OnCompositor, IconizeZoomShowAndHide)
{
    ASSERT_TRUE(run("winiconize('Beta')"));
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->minimized; }));
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Minimize);
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !seen("Beta native")->minimized; }));
    ASSERT_TRUE(run("winzoom('Beta')"));
    EXPECT_TRUE(eventually([&] { return seen("Beta native")->maximized; })) << text_of(seen("Beta native")->frame);
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Maximize);
    // The same winshow that brought the window back from its icon must also undo the maximizing.
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !seen("Beta native")->maximized; }));
    EXPECT_FALSE(desktop.window(id("Beta"), field::Style)->style & ws::Maximize);
    // Hidden: out of sight (and, where the compositor lets us, off the task bar), still findable.
    ASSERT_TRUE(run("winhide('Beta')"));
    // The compositor holds a hidden window as a minimized one. Whether it leaves the task bar as
    // well differs: the row says true for KWin and false for GNOME.
    EXPECT_TRUE(eventually([&] {
        const auto w = seen("Beta native");
        return w->minimized && w->off_taskbar == s_row->hide_off_taskbar;
    }));
    // The second winhide finds the window already hidden, and that counts as success, not as an
    // error.
    ASSERT_TRUE(run("a = itemizewin('')\nwinhide('Beta')\nb = LastError"));
    EXPECT_NE(text("a").find("Beta native\t"), std::string::npos);
    EXPECT_EQ(var("b"), "0");
    const auto hidden = desktop.window(id("Beta"), field::Style);
    // The desktop must tell hidden from iconized although the compositor reports minimized for
    // both: a hidden window has neither the Visible nor the Minimize bit.
    EXPECT_FALSE(hidden->style & ws::Visible);
    EXPECT_FALSE(hidden->style & ws::Minimize);
    // Listed below the others.
    const std::string list = text("a");
    // Positions in the text stand for places in the list: the later a title is found, the lower
    // its window is.
    EXPECT_GT(list.find("Beta native"), list.find("Gamma term"));
    EXPECT_GT(list.find("Beta native"), list.find("Alpha native"));
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] {
        const auto w = seen("Beta native");
        return !w->minimized && !w->off_taskbar;
    }));
    EXPECT_TRUE(desktop.window(id("Beta"), field::Style)->style & ws::Visible);
}

TEST_F(OnCompositor, WinactivateAndWingetact)
{
    // Beta comes last, so Alpha is not the active window when it is iconized further down, and
    // activating it has both things to do.
    for (const char* title : {"Alpha native", "Gamma term", "Beta native"}) {
        ASSERT_TRUE(run(std::string("winactivate('") + title + "')"));
        // Active and topmost are read from one look, so both hold at the same moment.
        EXPECT_TRUE(eventually([&] {
            const auto s = look();
            return s.by_title(title)->active && s.topmost_of({"Alpha native", "Beta native", "Gamma term"}) == title;
        })) << title;
        ASSERT_TRUE(run("a = wingetact()"));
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

// No compositor lets one program retitle another's window: the title stays, and that is told.
TEST_F(OnCompositor, WintitleSaysTheDesktopCannotRetitle)
{
    ASSERT_TRUE(run("wintitle('Alpha', 'Renamed')\ne = LastError"));
    // The two codes keep two failures apart: 1049 for a window that was found but cannot be
    // retitled, 1046 below for a title that matches none.
    EXPECT_EQ(var("e"), "1049");
    EXPECT_TRUE(seen("Alpha native"));
    EXPECT_FALSE(seen("Renamed"));
    ASSERT_TRUE(run("wintitle('No such window', 'x')\ne = LastError"));
    EXPECT_EQ(var("e"), "1046");
}

TEST_F(OnCompositor, FixedSizeAndDialogWindowsAreLeftOutOfTheArrangement)
{
    Process fixed = native_window("Delta fixed", {"--fixed", "220x120"});
    Process owner = native_window("Epsilon main", {"--dialog", "Epsilon dialog"});
    ASSERT_TRUE(appears({"Delta fixed", "Epsilon main", "Epsilon dialog"}));
    EXPECT_FALSE(desktop.window(id("Delta"), field::Style)->style & ws::ThickFrame);
    // A dialog shows itself by the Popup bit and by its owner, which must be the same number a
    // search for the main window gives.
    const auto dialog = desktop.window(id("Epsilon dialog"), field::Style | field::Owner);
    EXPECT_TRUE(dialog->style & ws::Popup);
    EXPECT_EQ(dialog->owner, id("Epsilon main"));
    const platform::Rect fixed_before = seen("Delta fixed")->frame;
    // The terminal could not meet the exact comparison below because it keeps to whole cells.
    // Iconized, it takes no part in the arrangement.
    ASSERT_TRUE(run("winiconize('Gamma')"));
    ASSERT_TRUE(eventually([&] { return seen("Gamma term")->minimized; }));
    std::vector<std::string> order;
    // Read before the arrangement: the windows come topmost first, and the one at place i is
    // expected on rectangle i.
    for (const auto& w : desktop.windows(field::Style | field::Title))
        if (library::takes_part(w.style)) order.push_back(w.title);
    ASSERT_TRUE(run("winarrange(@tile)"));
    const auto rects = library::arrange_layout(library::ArrangeStyle::Arrange, static_cast<int>(order.size()),
                                               library::arrange_grid(desktop.metrics()));
    // Has to stop the test, since the loop uses one index for both lists.
    ASSERT_EQ(order.size(), rects.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE(eventually([&] { return seen(order[i])->frame == rects[i]; }))
            << order[i] << " at " << text_of(seen(order[i])->frame) << " instead of " << text_of(rects[i]);
    // Looked at only after the arranged windows have been waited for, so an unmoved frame means it
    // was left out and not that nothing had happened yet.
    EXPECT_EQ(seen("Delta fixed")->frame, fixed_before);
    // Gamma is shared with the other tests, so it is brought back.
    ASSERT_TRUE(run("winshow('Gamma')"));
}

// Maximized windows are restored first and then take their places on the grid: they take
// part in the arrangement as any resizable window (Mutter allows no resizing of a maximized
// window, which does not make it one of a fixed size).
TEST_F(OnCompositor, WinarrangeOfMaximizedWindowsRestoresThemFirst)
{
    ASSERT_TRUE(run("winiconize('Gamma')\nwinzoom('Alpha')\nwinzoom('Beta')"));
    ASSERT_TRUE(eventually([&] { return seen("Gamma term")->minimized && seen("Alpha native")->maximized &&
                                        seen("Beta native")->maximized; }));
    const auto zoomed = desktop.window(id("Alpha native"), field::Style);
    ASSERT_TRUE(zoomed);
    EXPECT_TRUE(zoomed->style & ws::Maximize);
    EXPECT_TRUE(zoomed->style & ws::ThickFrame);
    {
        // Another program's run: its own connection, and a desktop that has seen no frame yet.
        const auto other = s_row->service();
        host::compositor::ServiceDesktop fresh(*other);
        DesktopInterpreter arranging(fresh);
        ASSERT_TRUE(arranging.run("winarrange(@tile)"));
    }
    std::vector<std::string> order;
    for (const auto& w : desktop.windows(field::Style | field::Title))
        if (library::takes_part(w.style)) order.push_back(w.title);
    // With Gamma iconized only Alpha and Beta are left. The layout below is asked for exactly 2
    // places, so any other number ends the test here.
    ASSERT_EQ(order.size(), 2u);
    const auto rects = library::arrange_layout(library::ArrangeStyle::Arrange, 2, library::arrange_grid(desktop.metrics()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(eventually([&] { return seen(order[i])->frame == rects[i]; }))
            << order[i] << " at " << text_of(seen(order[i])->frame) << " instead of " << text_of(rects[i]);
        // The right frame alone would not show that the compositor has dropped the maximized
        // state.
        EXPECT_FALSE(seen(order[i])->maximized) << order[i];
    }
    ASSERT_TRUE(run("winshow('Gamma')"));
}

TEST_F(OnCompositor, WindowsThatGoAwayMeanwhileAreNotFound)
{
    Process p = native_window("Short-lived native");
    ASSERT_TRUE(appears({"Short-lived native"}));
    // The number is taken while the window lives and kept past its end: each call below that uses
    // it has to report failure.
    const DesktopWindow w = id("Short-lived");
    ASSERT_NE(w, 0u);
    stop(p);
    ASSERT_TRUE(eventually([&] { return !seen("Short-lived native"); }));
    EXPECT_FALSE(desktop.window(w, field::All));
    EXPECT_FALSE(desktop.post_syscommand(w, platform::SysCommand::Close));
    EXPECT_FALSE(desktop.show(w, platform::ShowCommand::Hide));
    EXPECT_FALSE(desktop.set_position(w, {0, 0, 100, 100}));
    EXPECT_FALSE(desktop.set_title(w, "x"));
    EXPECT_FALSE(desktop.activate(w));
    for (const auto& info : desktop.windows(field::All)) EXPECT_NE(info.id, w);
    // By title the lookup itself finds nothing, and winzoom tells this through LastError.
    ASSERT_TRUE(run("winzoom('Short-lived')\ne = LastError"));
    EXPECT_EQ(var("e"), "1042");
}

TEST_F(OnCompositor, WincloseWinwaitclsAndWincloseall)
{
    Process doomed = native_window("Doomed native");
    ASSERT_TRUE(appears({"Doomed native"}));
    // winwaitcls holds the script until the window is gone, so LastError is read after the closing
    // and not while it is under way.
    ASSERT_TRUE(run("winclose('Doomed')\nwinwaitcls('Doomed')\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(doomed, 10000ms));
    EXPECT_FALSE(seen("Doomed native"));
    Process p = native_window("Closable native");
    Process q = spawn({"xterm", "-T", "Closable term", "-geometry", "20x4+500+500"}, Platform::X11);
    ASSERT_TRUE(appears({"Closable native", "Closable term"}));
    // The names given are the windows to spare. The three shared clients have to be among them, or
    // the tests that follow would lose them.
    ASSERT_TRUE(run("wincloseall('Alpha', 'Beta', 'Gamma')\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(p, 10000ms));
    EXPECT_TRUE(ended(q, 10000ms));
    EXPECT_TRUE(seen("Alpha native") && seen("Beta native") && seen("Gamma term"));
}

TEST_F(OnCompositor, WinwaitclsEndsOnTheCancelRequest)
{
    // The script blocks the test's own thread, since Alpha stays open, so the request has to come
    // from a second one while the wait is running.
    std::thread cancel([this] {
        std::this_thread::sleep_for(300ms);
        script.in.flags.cancel_request = true;
    });
    ASSERT_FALSE(run("winwaitcls('Alpha')\nb = 1"));
    cancel.join();
    // The line after the wait never ran: a cancelled script ends there and does not go on.
    EXPECT_EQ(var("b"), "<undefined>");
}

TEST_F(OnCompositor, ShowCommandsReachTheFirstWindowOfAStartedProgram)
{
    struct Case {
        const char* title;
        platform::ShowCommand command;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        bool (*holds)(const ProbedWindow&);
    };
    const std::vector<Case> cases = {
        {"Started icon", platform::ShowCommand::MinNoActive, [](const ProbedWindow& w) { return w.minimized; }},
        {"Started zoomed", platform::ShowCommand::Maximized, [](const ProbedWindow& w) { return w.maximized; }},
        {"Started hidden", platform::ShowCommand::Hide, [](const ProbedWindow& w) { return w.minimized; }},
    };
    for (const Case& c : cases) {
        Process p = native_window(c.title);
        // Goes by process number and may come before the program has a window; the command is then
        // kept until the first one appears.
        desktop.apply_show_command(p.pid, c.command);
        // Waiting for changes is also what hands out the kept commands. The limit of 200 rounds
        // lets a window that never comes fail the check below instead of hanging the run.
        for (int k = 0; k < 200 && desktop.show_commands_pending(); ++k) desktop.wait_change(50);
        EXPECT_FALSE(desktop.show_commands_pending()) << c.title;
        EXPECT_TRUE(eventually([&] {
            const auto w = seen(c.title);
            return w && c.holds(*w);
        })) << c.title;
    }
}

} // namespace
