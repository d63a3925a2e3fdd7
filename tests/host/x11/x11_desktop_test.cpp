// The window functions on a real X server with a real window manager (run under
// tests/support/with-desktop): xterm and xclock clients and windows this test makes itself
// (plain, fixed-size, transient dialog, odd titles), every function checked by reading the
// server's state back; input grabs; raw input activity reaching BL-DLL's idle counter.
#include "dll/bl_dll.h"
#include "host/x11/record_hook.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_input.h"
#include "host/x11/x11_input_activity.h"
#include "library/window_arrangement.h"
#include "library/window_functions.h"
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "tests/support/crlf.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// posix_spawnp takes the environment as an argument; handing it this one gives the xterms and
// xclocks the test's own DISPLAY.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using host::x11::Connection;

// The test's own view of the server, independent of the code under test.
struct Probe {
    // A second connection beside the one the desktop under test uses. Requests on two connections
    // have no order between them, so a test that changes something here and then asks the desktop
    // must wait for a reply on this one first. The fixtures open and close it; Probe does not.
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    // The second argument is only_if_exists = 0, so a name the server has not met is created
    // instead of giving 0; 0 comes back only when the request fails. The reply is waited for, so
    // each call costs a round trip.
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    // Reads a property of 32-bit items: atoms, window ids, numbers. The limit of 4096 counts units
    // of four bytes, so up to 4096 items are read, well above the 500 windows of the largest test.
    // A missing property has format 0 and gives an empty list, as does a window that is gone.
    std::vector<std::uint32_t> longs(xcb_window_t w, const char* property)
    {
        auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        std::vector<std::uint32_t> out;
        if (r && r->format == 32) {
            auto* v = static_cast<std::uint32_t*>(xcb_get_property_value(r));
            // The length is in bytes: four frame extents arrive as 16 bytes, hence 4 items.
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    // Gives the raw bytes without any conversion, so the caller compares against the property's
    // own encoding: a u-umlaut is \xFC in a STRING title and \xC3\xBC in a UTF8_STRING one. The
    // limit here comes to 16384 bytes, which leaves room for the title of 10009 bytes in
    // OddTitlesAreReadAsUtf8.
    std::string text(xcb_window_t w, const char* property)
    {
        auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        std::string out;
        if (r && r->format == 8) out.assign(static_cast<char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        return out;
    }
    bool has_state(xcb_window_t w, const char* state)
    {
        const auto v = longs(w, "_NET_WM_STATE");
        return std::find(v.begin(), v.end(), atom(state)) != v.end();
    }
    // Mapped, framed and in the normal state: the window manager has finished taking it on.
    bool managed(xcb_window_t w)
    {
        const auto clients = longs(root, "_NET_CLIENT_LIST");
        // The window manager sets these one after another, and a test that acted after the first
        // could still have its window moved or restacked. WM_STATE is only checked for being
        // there, its value is not looked at; that the window is shown follows from mapped().
        return mapped(w) && longs(w, "_NET_FRAME_EXTENTS").size() == 4 && !longs(w, "WM_STATE").empty() &&
               std::find(clients.begin(), clients.end(), w) != clients.end();
    }
    // Viewable means that the window and all its ancestors are mapped, so a client inside an
    // unmapped frame counts as not mapped.
    bool mapped(xcb_window_t w)
    {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool m = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return m;
    }
    bool exists(xcb_window_t w)
    {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        std::free(a);
        return a != nullptr;
    }
    // The outer rectangle: the client's place on the root window widened by its frame.
    platform::Rect outer(xcb_window_t w)
    {
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        // The geometry's own x and y are relative to the parent, which is the frame once the
        // window manager has reparented the client. Translating the client's 0,0 to the root gives
        // its true place.
        auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
        platform::Rect r;
        if (g && t) {
            auto e = longs(w, "_NET_FRAME_EXTENTS");
            // Without frame extents the client's own rectangle is the outer one.
            if (e.size() != 4) e = {0, 0, 0, 0};
            // The extents come in the order left, right, top, bottom. A client of 200x150 at
            // 105,124 with extents 5, 5, 24, 5 gives 100,100,310,279.
            r = {t->dst_x - int(e[0]), t->dst_y - int(e[2]), t->dst_x + g->width + int(e[1]), t->dst_y + g->height + int(e[3])};
        }
        std::free(g);
        std::free(t);
        return r;
    }
    xcb_window_t active()
    {
        const auto v = longs(root, "_NET_ACTIVE_WINDOW");
        return v.empty() ? 0 : v[0];
    }
    xcb_window_t topmost()
    {
        const auto v = longs(root, "_NET_CLIENT_LIST_STACKING");
        return v.empty() ? 0 : v.back();
    }
    // Compares whole titles, byte for byte, and takes either property. 0 means that no managed
    // window has the title, which the tests use as "not there yet". It looks only in
    // _NET_CLIENT_LIST, so it finds nothing on a desktop that does not keep that list.
    xcb_window_t by_title(const std::string& title)
    {
        for (xcb_window_t w : longs(root, "_NET_CLIENT_LIST"))
            if (text(w, "WM_NAME") == title || text(w, "_NET_WM_NAME") == title) return w;
        return 0;
    }
    // A window of this test: mapped, resizable unless fixed, with the given WM_NAME bytes.
    xcb_window_t make(const std::string& name, xcb_atom_t name_type, int w, int h, bool fixed = false,
                      xcb_window_t transient_for = 0)
    {
        // The id is made on the client's side and is returned before the server or the window
        // manager has seen the window. Callers must therefore wait with eventually() before they
        // rely on it. All properties are set before the map request, because the window manager
        // reads them when it takes the window on.
        const xcb_window_t id = xcb_generate_id(c);
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const std::uint32_t values[] = {s->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, 50, 50, static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, name_type, 8,
                            static_cast<std::uint32_t>(name.size()), name.data());
        const char klass[] = "own\0OwnWindow";
        // WM_CLASS is two strings, instance and class, each closed by a null. sizeof counts the
        // last null too: 4 + 10 = 14 bytes.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof klass, klass);
        // A position of the user's own, so the window manager places it at once where it is.
        std::uint32_t hints[18] = {1 | 2};
        if (fixed) {
            // 16 and 32 are the PMinSize and PMaxSize flags of WM_SIZE_HINTS. Items 5 and 6 are
            // the minimum width and height, 7 and 8 the maximum; with both pairs equal the window
            // cannot be resized.
            hints[0] |= 16 | 32;
            hints[5] = hints[7] = static_cast<std::uint32_t>(w);
            hints[6] = hints[8] = static_cast<std::uint32_t>(h);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        if (transient_for)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &transient_for);
        xcb_map_window(c, id);
        // xcb keeps requests in a buffer, and nothing here waits for a reply that would send them.
        xcb_flush(c);
        return id;
    }
};

std::string str(const platform::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A pid of 0 stands for a program that was not started.
struct Process {
    pid_t pid = 0;
};

// The arguments are taken by value because argv needs writable strings, which must stay in place
// until posix_spawnp has returned. The name is looked up in PATH. The pid is set back to 0 on
// failure, since its value is not defined then.
Process spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Process p;
    if (posix_spawnp(&p.pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) p.pid = 0;
    return p;
}

// Polls without blocking until the child has exited. A true result has also reaped it, so the pid
// must not be waited for or signalled afterwards.
bool ended(Process& p, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(p.pid, &status, WNOHANG) == p.pid) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Waits, within a limit, until the condition holds. The limit is generous (it costs time only
// when the condition never comes): a loaded machine is slow to map, move and close windows.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last look after the deadline, so that a condition that came true during the final sleep
    // still counts. The condition runs many times and must bear being repeated.
    return condition();
}

// One X connection, one Probe and three clients serve the whole suite; the in-memory services, the
// desktop and the interpreter are new for each test. The tests find the clients by the titles
// "Alpha term", "Beta term" and "xclock", so a test that renames, hides or iconizes one has to put
// it back, and one that runs wincloseall has to name all three.
class OnX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held as a plain pointer because it must outlive the fixture objects built on it;
        // TearDownTestSuite deletes it.
        s_conn = Connection::open().release();
        ASSERT_NE(s_conn, nullptr) << "no X display";
        s_probe.c = xcb_connect(nullptr, nullptr);
        s_probe.root = xcb_setup_roots_iterator(xcb_get_setup(s_probe.c)).data->root;
        s_alpha = spawn({"xterm", "-T", "Alpha term", "-geometry", "40x8+20+20"});
        s_beta = spawn({"xterm", "-T", "Beta term", "-geometry", "40x8+300+300"});
        s_clock = spawn({"xclock", "-geometry", "120x120+600+40"});
        // The clients start on their own time. No test may run before all three are in the window
        // manager's list, as the tests look them up without waiting.
        ASSERT_TRUE(eventually([] {
            return s_probe.by_title("Alpha term") && s_probe.by_title("Beta term") && s_probe.by_title("xclock");
        }, 10000ms));
    }
    static void TearDownTestSuite()
    {
        // kill() with pid 0 would signal the test's own process group, so a client that was not
        // started is passed over.
        for (Process* p : {&s_alpha, &s_beta, &s_clock})
            if (p->pid > 0) {
                ::kill(p->pid, SIGTERM);
                ended(*p, 2000ms);
            }
        xcb_disconnect(s_probe.c);
        delete s_conn;
    }

    OnX() : desktop(*s_conn), in(services(), library::catalogue()) {}

    platform::Services services()
    {
        // Everything comes from the in-memory services except the last member, which is the real X
        // desktop. The members are given by position, so a change to platform::Services has to be
        // followed here and in WithoutClientList::services().
        platform::Services s = mem.services();
        return platform::Services{s.dialogs, s.pump, s.clock, s.environment, s.profile, s.input, s.files,
                                  s.menu_source, s.file_system, s.clipboard, s.dll, s.workdir, desktop};
    }
    // Runs lines as one menu command; the error mode is @off so warnings only set LastError.
    bool run(std::string_view lines)
    {
        const std::string block = testing_support::crlf(std::string("error(@off)\n") + std::string(lines));
        script::begin_menu_command(in);
        const bool ok = script::run_lines(in, block);
        // Sends what the desktop has left in its connection's buffer. The tests then watch through
        // the Probe's connection, which would not push these requests out.
        xcb_flush(s_conn->c());
        return ok;
    }
    // The marker keeps a variable that was never set apart from one that is empty;
    // WinwaitclsEndsOnTheCancelRequest depends on that.
    std::string var(std::string_view name) { return script::variable_text(in, name).value_or("<undefined>"); }
    // The whole text of a string variable (%name% gives at most a line of it).
    std::string text(std::string_view name)
    {
        const script::Variable* v = in.vars.find(name);
        return v ? v->text : std::string();
    }

    static Connection* s_conn;
    static Probe s_probe;
    static Process s_alpha, s_beta, s_clock;

    // The order of these three matters: the interpreter is built from services(), which uses mem
    // and desktop, so it must be declared after both.
    platform::MemoryServices mem;
    host::x11::X11Desktop desktop;
    script::Interpreter in;
};

Connection* OnX::s_conn = nullptr;
Probe OnX::s_probe;
Process OnX::s_alpha, OnX::s_beta, OnX::s_clock;

TEST_F(OnX, ItemizewinAndTheSearchFollowTheStackingOrder)
{
    ASSERT_TRUE(run("a = itemizewin('')"));
    const std::string list = text("a");
    // The tab after the title is part of the search, so the title has to end there and not merely
    // begin this way.
    EXPECT_NE(list.find("Alpha term\t"), std::string::npos) << list;
    EXPECT_NE(list.find("Beta term\t"), std::string::npos) << list;
    EXPECT_NE(list.find("xclock\t"), std::string::npos) << list;
    // Of two windows whose titles begin with the key, the one higher in the stacking order.
    const xcb_window_t alpha = s_probe.by_title("Alpha term");
    EXPECT_EQ(library::find_window(desktop, "Alpha"), alpha);
    // The search tells capitals from small letters.
    EXPECT_EQ(library::find_window(desktop, "alpha"), 0u);
    const xcb_window_t one = s_probe.make("Own twin 1", XCB_ATOM_STRING, 60, 40);
    const xcb_window_t two = s_probe.make("Own twin 2", XCB_ATOM_STRING, 60, 40);
    ASSERT_TRUE(eventually([&] { return s_probe.by_title("Own twin 1") && s_probe.by_title("Own twin 2"); }));
    const auto stack = s_probe.longs(s_probe.root, "_NET_CLIENT_LIST_STACKING");
    // The stacking list runs from the bottom to the top, so the larger index is the window lying
    // higher. Which twin that is depends on the window manager, so the expected answer is read
    // from the server and not fixed.
    const auto pos = [&](xcb_window_t w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
    EXPECT_EQ(library::find_window(desktop, "Own twin"), pos(one) > pos(two) ? one : two);
    // The Probe's connection lives as long as the suite, so its windows would stay and turn up in
    // the lists and layouts of later tests.
    xcb_destroy_window(s_probe.c, one);
    xcb_destroy_window(s_probe.c, two);
    xcb_flush(s_probe.c);
    const auto info = desktop.window(alpha, platform::field::All);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->class_name, "XTerm");
    EXPECT_EQ(info->pid, s_alpha.pid);
    // These styles are the ones an ordinary resizable window gets;
    // FixedSizeAndDialogWindowsAreLeftOutOfTheArrangement checks the opposite cases.
    EXPECT_TRUE(info->style & platform::ws::Visible);
    EXPECT_TRUE(info->style & platform::ws::ThickFrame);
    EXPECT_FALSE(info->style & platform::ws::Popup);
}

TEST_F(OnX, WinplaceLandsTheOuterFrameOnTheRectangle)
{
    const xcb_window_t own = s_probe.make("Own plain", XCB_ATOM_STRING, 200, 150);
    ASSERT_TRUE(eventually([&] { return s_probe.managed(own); }));
    const platform::ScreenMetrics m = desktop.metrics();
    // The test needs a screen of exactly 1024x768; a different size shows up here and not as a
    // puzzling rectangle further down.
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(m.height, 768);
    // The window list is fetched only for the message, to show what could be found if LastError is
    // not 0.
    ASSERT_TRUE(run("winplace(100, 100, 600, 700, 'Own plain')\nl = itemizewin('')"));
    EXPECT_EQ(var("LastError"), "0") << text("l");
    const platform::Rect want = library::place_rect(100, 100, 600, 700, m);
    EXPECT_TRUE(eventually([&] { return s_probe.outer(own) == want; }))
        << s_probe.outer(own).left << "," << s_probe.outer(own).top << "," << s_probe.outer(own).right << ","
        << s_probe.outer(own).bottom;
    // The desktop's own reading must agree with the Probe's, both with the frame included.
    EXPECT_EQ(desktop.window(own, platform::field::Rect)->rect, want);
    xcb_destroy_window(s_probe.c, own);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, IconizeZoomShowHideAndTheirStates)
{
    // The id is read once at the start, so the checks after winhide do not depend on the hidden
    // window still being in _NET_CLIENT_LIST. The steps below form a chain: iconic, shown,
    // maximized, shown, hidden, shown. Each waits for its state because the next one starts from
    // it.
    const xcb_window_t beta = s_probe.by_title("Beta term");
    ASSERT_TRUE(run("winiconize('Beta')"));
    EXPECT_TRUE(eventually([&] { return s_probe.has_state(beta, "_NET_WM_STATE_HIDDEN"); }));
    EXPECT_TRUE(desktop.window(beta, platform::field::Style)->style & platform::ws::Minimize);
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !s_probe.has_state(beta, "_NET_WM_STATE_HIDDEN") && s_probe.mapped(beta); }));
    ASSERT_TRUE(run("winzoom('Beta')"));
    EXPECT_TRUE(eventually([&] { return s_probe.has_state(beta, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                                        s_probe.has_state(beta, "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
    ASSERT_TRUE(run("winshow('Beta')"));
    EXPECT_TRUE(eventually([&] { return !s_probe.has_state(beta, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    ASSERT_TRUE(run("winhide('Beta')"));
    EXPECT_TRUE(eventually([&] { return !s_probe.mapped(beta); }));
    // Hidden, it stays findable.
    ASSERT_TRUE(run("a = itemizewin('')\nwinhide('Beta')\nb = LastError"));
    EXPECT_NE(text("a").find("Beta term\t"), std::string::npos);
    EXPECT_EQ(var("b"), "0");
    EXPECT_FALSE(desktop.window(beta, platform::field::Style)->style & platform::ws::Visible);
    ASSERT_TRUE(run("winshow('Beta')"));
    // The last step leaves Beta mapped for the tests that follow.
    EXPECT_TRUE(eventually([&] { return s_probe.mapped(beta); }));
}

TEST_F(OnX, WinactivateAlsoForAWindowThatTakesNoFocus)
{
    const xcb_window_t alpha = s_probe.by_title("Alpha term"), clock = s_probe.by_title("xclock");
    ASSERT_TRUE(run("winactivate('Alpha')"));
    EXPECT_TRUE(eventually([&] { return s_probe.active() == alpha; }));
    // The window manager may pass through other states on its way; it settles on Alpha.
    EXPECT_TRUE(eventually([&] { return run("a = wingetact()") && var("a") == "Alpha term"; })) << var("a");
    ASSERT_TRUE(run("winactivate('xclock')"));
    // A window that takes no focus need not become _NET_ACTIVE_WINDOW, so the stacking is checked
    // instead: xclock must lie above both xterms. wingetact must name it all the same.
    EXPECT_TRUE(eventually([&] {
        const auto stack = s_probe.longs(s_probe.root, "_NET_CLIENT_LIST_STACKING");
        const auto pos = [&](xcb_window_t w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
        return pos(clock) > pos(alpha) && pos(clock) > pos(s_probe.by_title("Beta term"));
    }));
    ASSERT_TRUE(run("a = wingetact()"));
    EXPECT_EQ(var("a"), "xclock");
    // An iconic window is restored by it.
    ASSERT_TRUE(run("winiconize('Alpha')"));
    // Without this wait winactivate could run before the window is iconic, and the restoring would
    // not be tested.
    ASSERT_TRUE(eventually([&] { return s_probe.has_state(alpha, "_NET_WM_STATE_HIDDEN"); }));
    ASSERT_TRUE(run("winactivate('Alpha')"));
    EXPECT_TRUE(eventually([&] { return !s_probe.has_state(alpha, "_NET_WM_STATE_HIDDEN") && s_probe.active() == alpha; }));
}

TEST_F(OnX, WingetactRightAfterWinactivateAndWinzoomGivesThatWindow)
{
    const xcb_window_t own = s_probe.make("Own zoomable", XCB_ATOM_STRING, 200, 150);
    ASSERT_TRUE(eventually([&] { return s_probe.managed(own); }));
    // The activation is the window manager's to carry out: the next statement sees it done.
    for (int round = 0; round < 4; ++round) {
        // No wait stands between the statements, so wingetact gives the right title only if
        // winactivate returns after the change has taken place. From the second round on Beta is
        // active at the start, so both activations are real changes.
        ASSERT_TRUE(run("winactivate('Alpha')\na = wingetact()\nwinactivate('Beta')\nb = wingetact()"));
        EXPECT_EQ(var("a"), "Alpha term") << round;
        EXPECT_EQ(var("b"), "Beta term") << round;
    }
    // winzoom activates its window as well, under the same demand.
    ASSERT_TRUE(run("winzoom('Own zoomable')\nc = wingetact()"));
    EXPECT_EQ(var("c"), "Own zoomable");
    xcb_destroy_window(s_probe.c, own);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, WinplaceOfAMaximizedWindowGivesTheNormalFrame)
{
    const xcb_window_t own = s_probe.make("Own maximized", XCB_ATOM_STRING, 200, 150);
    ASSERT_TRUE(eventually([&] { return s_probe.managed(own); }));
    ASSERT_TRUE(run("winzoom('Own maximized')"));
    // The window must really be maximized before winplace runs, or the test would only place a
    // normal window.
    ASSERT_TRUE(eventually([&] { return s_probe.has_state(own, "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
    ASSERT_TRUE(run("winplace(0, 0, 500, 500, 'Own maximized')"));
    const platform::Rect want = library::place_rect(0, 0, 500, 500, desktop.metrics());
    EXPECT_TRUE(eventually([&] { return s_probe.outer(own) == want; }, 3000ms))
        << str(s_probe.outer(own)) << " instead of " << str(want);
    // The rectangle alone is not enough: the maximized state has to be gone too.
    EXPECT_FALSE(s_probe.has_state(own, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    xcb_destroy_window(s_probe.c, own);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, TheMinimumWindowKeepsAClientOfOnePixel)
{
    const xcb_window_t own = s_probe.make("Own tiny", XCB_ATOM_STRING, 200, 150);
    ASSERT_TRUE(eventually([&] { return s_probe.managed(own); }));
    const auto e = s_probe.longs(own, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(e.size(), 4u);
    const platform::ScreenMetrics m = desktop.metrics();
    // The smallest outer height is the top and bottom of the frame plus one pixel of client:
    // extents of 24 and 5 give 30.
    EXPECT_EQ(m.min_height, int(e[2] + e[3]) + 1);
    // A place of no size at all is raised to the minimum, which leaves the client one pixel high.
    ASSERT_TRUE(run("winplace(0, 0, 0, 0, 'Own tiny')"));
    const platform::Rect want = library::place_rect(0, 0, 0, 0, m);
    EXPECT_EQ(want.height(), m.min_height);
    EXPECT_TRUE(eventually([&] { return s_probe.outer(own) == want; }, 3000ms))
        << str(s_probe.outer(own)) << " instead of " << str(want);
    xcb_destroy_window(s_probe.c, own);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, WincloseallComparesWholeTitles)
{
    // Titles of 150 characters, keys of 140: the key names the one window and keeps it open.
    const std::string kept = "Kept " + std::string(145, 'k'), gone = "Gone " + std::string(145, 'g');
    Process keep = spawn({"xterm", "-T", kept, "-geometry", "20x4+500+400"});
    Process close = spawn({"xterm", "-T", gone, "-geometry", "20x4+500+500"});
    ASSERT_TRUE(eventually([&] { return s_probe.by_title(kept) != 0 && s_probe.by_title(gone) != 0; }));
    // The key is put together from two pieces of 70 characters, the first 140 of the 150 in the
    // title. The three clients of the suite are named as well, because wincloseall closes the
    // windows that no key names.
    ASSERT_TRUE(run("k = strcat('" + kept.substr(0, 70) + "', '" + kept.substr(70, 70) +
                    "')\nwincloseall('Alpha', 'Beta', 'xclock', k)\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(close, 10000ms));
    EXPECT_NE(s_probe.by_title(kept), 0u);
    int status = 0;
    // 0 from a waitpid that does not block means the child is still running. It also leaves the
    // child unreaped, so that ended() can wait for it below.
    EXPECT_EQ(::waitpid(keep.pid, &status, WNOHANG), 0) << "the window a key names was closed";
    ::kill(keep.pid, SIGTERM);
    ended(keep, 2000ms);
}

TEST_F(OnX, WintitleSetsBothTitleProperties)
{
    ASSERT_TRUE(run("wintitle('xclock', 'Uhr \xC3\xBC')"));
    // Found through WM_NAME, which carries the umlaut as the single Latin-1 byte FC, while the
    // script and _NET_WM_NAME have it as the two UTF-8 bytes C3 BC.
    const xcb_window_t clock = s_probe.by_title("Uhr \xFC");
    ASSERT_NE(clock, 0u);
    EXPECT_EQ(s_probe.text(clock, "_NET_WM_NAME"), "Uhr \xC3\xBC");
    // The old title is put back in the same run, since the other tests look for "xclock".
    ASSERT_TRUE(run("a = itemizewin('')\nwintitle('Uhr', 'xclock')"));
    EXPECT_NE(text("a").find("Uhr \xC3\xBC\t"), std::string::npos);
    EXPECT_EQ(s_probe.text(clock, "WM_NAME"), "xclock");
}

TEST_F(OnX, TitlesAndMonitorsKeptBetweenCallsFollowTheirChanges)
{
    const xcb_window_t own = s_probe.make("Own renamed one", XCB_ATOM_STRING, 80, 60);
    ASSERT_TRUE(eventually([&] { return s_probe.managed(own); }));
    // Waits for a reply to a request that changes nothing. The server handles one connection's
    // requests in order, so once the reply is here the rename has been carried out, and the
    // desktop's next search on its own connection comes after it.
    auto sync = [] { free(xcb_get_input_focus_reply(s_probe.c, xcb_get_input_focus(s_probe.c), nullptr)); };
    // Another program renames the window between two searches, by either title property.
    const struct {
        const char* property;
        const char* type;
        std::string title;
    } renames[] = {{"WM_NAME", "STRING", "Own renamed two"}, {"_NET_WM_NAME", "UTF8_STRING", "Own renamed \xC3\xBC"}};
    std::string before = "Own renamed one";
    for (const auto& r : renames) {
        EXPECT_EQ(library::find_window(desktop, before), own) << before;
        xcb_change_property(s_probe.c, XCB_PROP_MODE_REPLACE, own, s_probe.atom(r.property), s_probe.atom(r.type), 8,
                            static_cast<std::uint32_t>(r.title.size()), r.title.data());
        sync();
        EXPECT_EQ(library::find_window(desktop, r.title), own) << r.title;
        // The old title must be gone at once. In the second round it still stands in WM_NAME, but
        // _NET_WM_NAME now decides.
        EXPECT_EQ(library::find_window(desktop, before), 0u) << before;
        before = r.title;
    }
    xcb_destroy_window(s_probe.c, own);
    xcb_flush(s_probe.c);
    // The monitor layout changes between two calls.
    EXPECT_EQ(desktop.metrics().width, 1024);
    ASSERT_EQ(std::system("xrandr --setmonitor BaylarkLeft 512/135x768/203+0+0 screen >/dev/null 2>&1"), 0);
    // The metrics follow the monitor just defined and not the whole screen, which is still 1024
    // wide.
    EXPECT_EQ(desktop.metrics().width, 512);
    // Later tests work out their rectangles for a width of 1024, so the monitor must go again.
    ASSERT_EQ(std::system("xrandr --delmonitor BaylarkLeft >/dev/null 2>&1"), 0);
    EXPECT_EQ(desktop.metrics().width, 1024);
}

TEST_F(OnX, OddTitlesAreReadAsUtf8)
{
    const std::string ctext = "Own ct \x1B-A\xE9t\xE9"; // COMPOUND_TEXT with a Latin-1 segment
    const xcb_window_t a = s_probe.make(ctext, s_probe.atom("COMPOUND_TEXT"), 50, 50);
    const xcb_window_t b = s_probe.make("Own latin \xE4", XCB_ATOM_STRING, 50, 50);
    const xcb_window_t c = s_probe.make("Own bad \xFF\xFE utf", s_probe.atom("UTF8_STRING"), 50, 50);
    const xcb_window_t d = s_probe.make("Own long " + std::string(10000, 'x'), XCB_ATOM_STRING, 50, 50);
    ASSERT_TRUE(eventually([&] { return s_probe.by_title("Own latin \xE4") != 0 && s_probe.by_title(ctext) != 0; }));
    ASSERT_TRUE(eventually([&] { return s_probe.by_title("Own long " + std::string(10000, 'x')) != 0; }));
    // The sequence ESC - A switches the upper half to Latin-1, so both E9 bytes become C3 A9, and
    // the sequence itself does not appear in the title.
    EXPECT_EQ(desktop.window(a, platform::field::Title)->title, "Own ct \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(desktop.window(b, platform::field::Title)->title, "Own latin \xC3\xA4");
    // UTF-8 that is not valid keeps its bytes, so that a key of the same bytes finds it.
    EXPECT_EQ(desktop.window(c, platform::field::Title)->title, "Own bad \xFF\xFE utf");
    EXPECT_EQ(library::find_window(desktop, "Own bad \xFF\xFE"), c);
    // "Own long " has 9 characters, and with 10000 more the title is 10009 long: the desktop gives
    // it uncut.
    EXPECT_EQ(desktop.window(d, platform::field::Title)->title.size(), 10009u);
    ASSERT_TRUE(run("a = itemizewin('')\nwinplace(0, 0, 300, 300, 'Own long xxx')\nb = LastError"));
    // In the list the title is cut to 256 characters: 9 of "Own long " and 247 of the x's, then
    // the tab. A longer or shorter cut would not match.
    EXPECT_NE(text("a").find("Own long " + std::string(247, 'x') + "\t"), std::string::npos);
    EXPECT_EQ(var("b"), "0");
    for (xcb_window_t w : {a, b, c, d}) xcb_destroy_window(s_probe.c, w);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, FixedSizeAndDialogWindowsAreLeftOutOfTheArrangement)
{
    const xcb_window_t main = s_probe.make("Own main", XCB_ATOM_STRING, 300, 200);
    const xcb_window_t fixed = s_probe.make("Own fixed", XCB_ATOM_STRING, 120, 80, true);
    const xcb_window_t dialog = s_probe.make("Own dialog", XCB_ATOM_STRING, 100, 60, false, main);
    const xcb_window_t other = s_probe.make("Own other", XCB_ATOM_STRING, 300, 200);
    // All four must be settled before their rectangles are noted, or a late move by the window
    // manager would look like the work of winarrange.
    ASSERT_TRUE(eventually([&] {
        for (xcb_window_t w : {main, fixed, dialog, other})
            if (!s_probe.managed(w)) return false;
        return true;
    }));
    EXPECT_FALSE(desktop.window(fixed, platform::field::Style)->style & platform::ws::ThickFrame);
    // The transient hint is what makes the dialog a popup with an owner; its size hints are those
    // of an ordinary window.
    EXPECT_TRUE(desktop.window(dialog, platform::field::Style)->style & platform::ws::Popup);
    EXPECT_EQ(desktop.window(dialog, platform::field::Owner)->owner, main);
    const platform::Rect fixed_before = s_probe.outer(fixed), dialog_before = s_probe.outer(dialog);
    const xcb_window_t clock = s_probe.by_title("xclock");
    ASSERT_TRUE(run("winiconize('xclock')"));
    ASSERT_TRUE(eventually([&] { return s_probe.has_state(clock, "_NET_WM_STATE_HIDDEN"); }));
    // Every qualifying window lands on its place in the layout, in the order they had.
    std::vector<platform::DesktopWindow> list;
    // Taken before winarrange runs, because arranging may change the order of the windows, and
    // rects[i] belongs to the window that was at position i. The length of the list also decides
    // the layout, so the suite's own clients count in it wherever takes_part() accepts them.
    for (const auto& w : desktop.windows(platform::field::Style))
        if (library::takes_part(w.style)) list.push_back(w.id);
    ASSERT_TRUE(run("winarrange(@tile)"));
    const auto rects = library::arrange_layout(library::ArrangeStyle::Arrange, static_cast<int>(list.size()),
                                               library::arrange_grid(desktop.metrics()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Only the two plain windows are compared. An xterm asks for sizes in whole character
        // cells, so the window manager may give it a slightly different size from the one in the
        // layout.
        if (list[i] != main && list[i] != other) continue;
        EXPECT_TRUE(eventually([&] { return s_probe.outer(list[i]) == rects[i]; }))
                << i << ": " << s_probe.text(list[i], "WM_NAME") << " at " << s_probe.outer(list[i]).left << ","
                << s_probe.outer(list[i]).top << "," << s_probe.outer(list[i]).right << "," << s_probe.outer(list[i]).bottom
                << " instead of " << rects[i].left << "," << rects[i].top << "," << rects[i].right << "," << rects[i].bottom;
    }
    // The windows left out must not have moved by a pixel.
    EXPECT_EQ(s_probe.outer(fixed), fixed_before);
    EXPECT_EQ(s_probe.outer(dialog), dialog_before);
    // BAYLARK_SCREENSHOT=FILE keeps a picture of the arranged desktop to look at.
    if (const char* shot = std::getenv("BAYLARK_SCREENSHOT")) {
        std::this_thread::sleep_for(300ms); // let the clients repaint
        std::system(("import -window root '" + std::string(shot) + "'").c_str());
    }
    // xclock was iconized above; later tests expect to see it.
    ASSERT_TRUE(run("winshow('xclock')"));
    for (xcb_window_t w : {dialog, main, fixed, other}) xcb_destroy_window(s_probe.c, w);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, WindowsThatGoAwayMeanwhileAreNotFound)
{
    const xcb_window_t own = s_probe.make("Own short-lived", XCB_ATOM_STRING, 50, 50);
    ASSERT_TRUE(eventually([&] { return s_probe.by_title("Own short-lived") != 0; }));
    xcb_destroy_window(s_probe.c, own);
    xcb_flush(s_probe.c);
    // A round trip on the Probe's connection: once the reply is here the window is destroyed, and
    // the desktop, on its own connection, cannot still find it alive.
    free(xcb_get_input_focus_reply(s_probe.c, xcb_get_input_focus(s_probe.c), nullptr));
    // The id is stale from here on. The desktop has to report that by its result for reading,
    // closing, hiding, moving, renaming and activating alike, and must leave the window out of its
    // list.
    EXPECT_FALSE(desktop.window(own, platform::field::All));
    EXPECT_FALSE(desktop.post_syscommand(own, platform::SysCommand::Close));
    EXPECT_FALSE(desktop.show(own, platform::ShowCommand::Hide));
    EXPECT_FALSE(desktop.set_position(own, {0, 0, 100, 100}));
    EXPECT_FALSE(desktop.set_title(own, "x"));
    EXPECT_FALSE(desktop.activate(own));
    for (const auto& w : desktop.windows(platform::field::All)) EXPECT_NE(w.id, own);
}

TEST_F(OnX, FiveHundredWindows)
{
    std::vector<xcb_window_t> own;
    for (int k = 0; k < 500; ++k) own.push_back(s_probe.make("Own many " + std::to_string(k), XCB_ATOM_STRING, 20, 20));
    // The windows are mapped in the order they were made, so the last title is the one to wait
    // for, with twice the usual limit.
    ASSERT_TRUE(eventually([&] { return s_probe.by_title("Own many 499") != 0; }, 20000ms));
    // A key matches the beginning of a title, but "Own many 250" fits only one of the titles 0 to
    // 499, which is own[250].
    ASSERT_TRUE(run("a = itemizewin('')\nwinhide('Own many 250')\nb = LastError"));
    int count = 0;
    // Moving on by one after a match keeps the next search from finding the same place again.
    for (std::size_t at = 0; (at = text("a").find("Own many ", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 500);
    EXPECT_EQ(var("b"), "0");
    EXPECT_TRUE(eventually([&] { return !s_probe.mapped(own[250]); }));
    for (xcb_window_t w : own) xcb_destroy_window(s_probe.c, w);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, WincloseAndWinwaitclsEndAnXterm)
{
    Process p = spawn({"xterm", "-T", "Doomed term", "-geometry", "20x4+500+500"});
    ASSERT_TRUE(eventually([&] { return s_probe.by_title("Doomed term") != 0; }, 10000ms));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(run("winclose('Doomed')\nwinwaitcls('Doomed')\na = LastError"));
    // Shows that winwaitcls returned because the window closed and did not sit out a long wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(var("a"), "0");
    // Closing the window ends the xterm as well; this also reaps the child.
    EXPECT_TRUE(ended(p, 10000ms));
}

TEST_F(OnX, WincloseallClosesWhatNoKeyNames)
{
    Process p = spawn({"xterm", "-T", "Closable term", "-geometry", "20x4+500+500"});
    ASSERT_TRUE(eventually([&] { return s_probe.by_title("Closable term") != 0; }, 10000ms));
    // The suite's clients are named because later tests need them; "Own" covers the windows the
    // tests make themselves. Only the new xterm matches no key.
    ASSERT_TRUE(run("wincloseall('Alpha', 'Beta', 'xclock', 'Own')\na = LastError"));
    EXPECT_EQ(var("a"), "0");
    EXPECT_TRUE(ended(p, 10000ms));
    EXPECT_NE(s_probe.by_title("Alpha term"), 0u);
    EXPECT_NE(s_probe.by_title("xclock"), 0u);
}

TEST_F(OnX, WinwaitclsEndsOnTheCancelRequest)
{
    // run() blocks this thread inside winwaitcls, so the request has to come from another. Alpha
    // stays open throughout, which leaves the request as the only thing that can end the wait
    // early.
    std::thread cancel([this] {
        std::this_thread::sleep_for(300ms);
        in.flags.cancel_request = true;
    });
    const auto started = std::chrono::steady_clock::now();
    // A cancelled run returns false and stops where it is, so the statement after the wait is not
    // carried out and b stays undefined.
    ASSERT_FALSE(run("winwaitcls('Alpha')\nb = 1"));
    cancel.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(var("b"), "<undefined>");
}

TEST_F(OnX, InputOffHoldsTheGrabUntilInputOn)
{
    host::x11::X11Input input(*s_conn);
    std::string reported;
    input.on_failure([&](const std::string& text) { reported = text; });
    // enable() returns the state before the call: true here, as input was on, and false from the
    // enable(true) further down.
    EXPECT_TRUE(input.enable(false));
    EXPECT_FALSE(input.enabled());
    // Only one client can hold the keyboard grab. That the Probe is refused shows that the
    // X11Input's connection has it.
    auto* k = xcb_grab_keyboard_reply(s_probe.c, xcb_grab_keyboard(s_probe.c, 0, s_probe.root, XCB_CURRENT_TIME,
                                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->status, XCB_GRAB_STATUS_ALREADY_GRABBED);
    std::free(k);
    EXPECT_FALSE(input.enable(true));
    // This time the Probe gets the grab and keeps it, which sets up the case below where
    // enable(false) cannot get the keyboard.
    k = xcb_grab_keyboard_reply(s_probe.c, xcb_grab_keyboard(s_probe.c, 0, s_probe.root, XCB_CURRENT_TIME,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->status, XCB_GRAB_STATUS_SUCCESS);
    std::free(k);
    // Another program holds the keyboard now: input stays on, and that is told.
    EXPECT_TRUE(input.enable(false));
    EXPECT_TRUE(input.enabled());
    EXPECT_NE(reported.find("keyboard"), std::string::npos) << reported;
    // The grab would otherwise last as long as the Probe's connection and keep the keyboard from
    // later tests.
    xcb_ungrab_keyboard(s_probe.c, XCB_CURRENT_TIME);
    xcb_flush(s_probe.c);
}

TEST_F(OnX, XtestEventsReachTheActivityCounterAndTheNotifyWindow)
{
    host::x11::X11InputActivity activity(*s_conn);
    ASSERT_TRUE(activity.available());
    host::x11::feed_record_hook(activity);
    int moves = 0, others = 0;
    const std::uint32_t window = dll::register_window("BaylarkIsGreat", [&](const dll::Message& m) {
        // A wparam of 1 is a mouse movement; all other values are counted together.
        if (m.message == dll::WmUser) ++(m.wparam == 1 ? moves : others);
        return 0;
    });
    ASSERT_NE(window, 0u);
    INSTALLRECORD(1, window);
    QUERYACTIVITY(0, 1);
    QUERYACTIVITY(1, 60);
    // Exactly 60 means that the call before left the counter at 0 and that no input came in
    // between. After the events below the same call has to give 0.
    EXPECT_EQ(QUERYACTIVITY(1, 60), 60u);
    // The pointer goes from x = 100 to x = 163 in steps of 7, so successive positions differ and
    // each step is a movement of its own.
    for (int k = 0; k < 10; ++k)
        xcb_test_fake_input(s_probe.c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, s_probe.root, static_cast<std::int16_t>(100 + 7 * k), 200, 0);
    xcb_test_fake_input(s_probe.c, XCB_KEY_PRESS, 38, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // The release is sent too, so that the key does not stay down, but it is not counted: others
    // must end at 1.
    xcb_test_fake_input(s_probe.c, XCB_KEY_RELEASE, 38, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(s_probe.c);
    EXPECT_TRUE(eventually([&] {
        // Two steps are needed: the first takes the input events from the X connection, the second
        // delivers the messages for the registered window, whose callback counts them.
        activity.handle_pending();
        dll::dispatch_incoming(0);
        return moves >= 10 && others >= 1;
    }));
    EXPECT_EQ(moves, 10);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(QUERYACTIVITY(1, 60), 0u);
    // The hook is taken out before the window is unregistered. The callback refers to the local
    // counters, so it must not be called after this test returns.
    QUERYACTIVITY(0, 0);
    INSTALLRECORD(0, 0);
    dll::unregister_window(window);
}

// A desktop without EWMH client lists: twm (which frames windows and sets WM_STATE, as ICCCM
// asks), or no window manager at all. Each test runs under the one its name says.
class WithoutClientList : public ::testing::Test {
protected:
    WithoutClientList() : conn(Connection::open()), desktop(*conn), in(services(), library::catalogue())
    {
        // Unlike OnX, each test here opens connections of its own and starts no shared clients.
        probe.c = xcb_connect(nullptr, nullptr);
        probe.root = xcb_setup_roots_iterator(xcb_get_setup(probe.c)).data->root;
    }
    ~WithoutClientList() override { xcb_disconnect(probe.c); }
    platform::Services services()
    {
        platform::Services s = mem.services();
        return platform::Services{s.dialogs, s.pump, s.clock, s.environment, s.profile, s.input, s.files,
                                  s.menu_source, s.file_system, s.clipboard, s.dll, s.workdir, desktop};
    }
    bool run(std::string_view lines)
    {
        script::begin_menu_command(in);
        return script::run_lines(in, testing_support::crlf("error(@off)\n" + std::string(lines)));
    }
    std::string text(std::string_view name)
    {
        const script::Variable* v = in.vars.find(name);
        return v ? v->text : std::string();
    }
    // The root is the parent until a window manager puts the client into a frame; under twm a
    // change of parent is the sign that it has.
    xcb_window_t parent(xcb_window_t w)
    {
        auto* t = xcb_query_tree_reply(probe.c, xcb_query_tree(probe.c, w), nullptr);
        const xcb_window_t p = t ? t->parent : 0;
        std::free(t);
        return p;
    }
    // The client alone, without its frame; 0x0 when the window is gone.
    std::pair<int, int> size(xcb_window_t w)
    {
        auto* g = xcb_get_geometry_reply(probe.c, xcb_get_geometry(probe.c, w), nullptr);
        const std::pair<int, int> out = g ? std::pair<int, int>(g->width, g->height) : std::pair<int, int>(0, 0);
        std::free(g);
        return out;
    }

    // The desktop is built on *conn, and the interpreter on mem and the desktop, so this order
    // must stay.
    std::unique_ptr<Connection> conn;
    Probe probe;
    platform::MemoryServices mem;
    host::x11::X11Desktop desktop;
    script::Interpreter in;
};

TEST_F(WithoutClientList, UnderTwmTheClientsAreFoundBelowTheirFramesByWmState)
{
    // Stops the test under a window manager that keeps the list, where the search by WM_STATE
    // would not be reached. It also means that Probe::by_title() is of no use here.
    ASSERT_TRUE(probe.longs(probe.root, "_NET_CLIENT_LIST").empty()) << "run under twm";
    Process term = spawn({"xterm", "-T", "Framed term", "-geometry", "40x8+30+30"});
    const xcb_window_t own = probe.make("Own framed", XCB_ATOM_STRING, 200, 150);
    // twm has taken it on: framed (reparented) and in the normal state.
    ASSERT_TRUE(eventually([&] { return parent(own) != probe.root && !probe.longs(own, "WM_STATE").empty(); }));
    // The script is run anew on each try, because the xterm's arrival can only be seen through the
    // list itself.
    ASSERT_TRUE(eventually([&] { return run("a = itemizewin('')") && text("a").find("Framed term\t") != std::string::npos; }))
        << text("a");
    EXPECT_NE(text("a").find("Own framed\t"), std::string::npos) << text("a");
    EXPECT_EQ(library::find_window(desktop, "Own framed"), own);
    ASSERT_TRUE(run("winplace(0, 0, 500, 500, 'Own framed')\nb = LastError"));
    EXPECT_EQ(script::variable_text(in, "b").value_or(""), "0");
    // No frame extents are known here: the client itself gets the rectangle.
    const platform::Rect want = library::place_rect(0, 0, 500, 500, desktop.metrics());
    // Only the size is compared, since twm's frame shifts the client's place on the root window.
    EXPECT_TRUE(eventually([&] { return size(own) == std::pair<int, int>(want.width(), want.height()); }, 3000ms))
        << size(own).first << "x" << size(own).second;
    xcb_destroy_window(probe.c, own);
    xcb_flush(probe.c);
    ::kill(term.pid, SIGTERM);
    ended(term, 2000ms);
}

TEST_F(WithoutClientList, WithoutAWindowManagerTheTopLevelWindowsAreTheClients)
{
    const xcb_window_t one = probe.make("Own bare one", XCB_ATOM_STRING, 60, 40);
    const xcb_window_t two = probe.make("Own bare two", XCB_ATOM_STRING, 60, 40);
    // With nobody to frame them or list them, being mapped is all there is to wait for.
    ASSERT_TRUE(eventually([&] { return probe.mapped(one) && probe.mapped(two); }));
    ASSERT_TRUE(run("a = itemizewin('')"));
    EXPECT_NE(text("a").find("Own bare one\t"), std::string::npos) << text("a");
    // Mapped later, it lies above.
    EXPECT_EQ(library::find_window(desktop, "Own bare"), two);
    // There is no window manager to carry out an activation, so the desktop has to do it itself,
    // and wingetact must see it in the very next statement.
    ASSERT_TRUE(run("winactivate('Own bare one')\nb = wingetact()"));
    EXPECT_EQ(text("b"), "Own bare one");
    xcb_destroy_window(probe.c, one);
    xcb_destroy_window(probe.c, two);
    xcb_flush(probe.c);
}

} // namespace
