// The desktop over a compositor's window service, with a service of the test's own: numbers
// for the service's keys, hidden windows below the others and let go when gone, rectangles on
// the screen that holds NewLark's main window, the frame metrics and arrangement bottom, what
// each command asks of the service, and show commands waiting for a program's first window.
#include "host/compositor/service_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace host::compositor;
using platform::Rect;
namespace ws = platform::ws;
namespace field = platform::field;

class FakeService : public WindowService {
public:
    std::vector<ServiceWindow> windows; // topmost first
    std::vector<ServiceOutput> screens{{{0, 0, 1280, 800}, {0, 0, 1280, 760}}};
    std::string active_key;
    std::vector<std::string> log; // what was asked, one line per action
    int lists = 0;
    bool change_waiting = false; // a change of the windows told
    bool restack_waiting = false; // a change of their stacking alone told
    int stackings = 0;

    bool reachable = true;
    bool available() override { return reachable; }
    std::string problem() const override { return reachable ? "" : "no service here"; }
    bool list(std::vector<ServiceWindow>& out) override
    {
        ++lists;
        out = windows;
        return true;
    }
    ServiceWindow* find(std::string_view key)
    {
        for (ServiceWindow& w : windows)
            if (w.key == key) return &w;
        return nullptr;
    }
    bool window(std::string_view key, ServiceWindow& out) override
    {
        const ServiceWindow* w = find(key);
        if (w) out = *w;
        return w != nullptr;
    }
    std::string active() override { return active_key; }
    bool outputs(std::vector<ServiceOutput>& out) override
    {
        out = screens;
        return true;
    }
    bool stacking(std::vector<std::string>& order, std::string& active) override
    {
        ++stackings;
        order.clear();
        for (const ServiceWindow& w : windows) order.push_back(w.key);
        active = active_key;
        return true;
    }
    bool act(std::string_view key, Action action, const HideMemo& unhide) override
    {
        static const char* names[] = {"close", "minimize", "maximize", "restore", "normal", "activate"};
        log.push_back(std::string(names[static_cast<int>(action)]) + " " + std::string(key) + (unhide.empty() ? "" : " unhide " + unhide));
        change_waiting = true; // as the real services tell of their own changes
        return find(key) != nullptr;
    }
    bool hide(std::string_view key, HideMemo& memo) override
    {
        log.push_back("hide " + std::string(key));
        memo = "memo-" + std::string(key);
        change_waiting = true;
        return find(key) != nullptr;
    }
    bool place(std::string_view key, const Rect& r) override
    {
        log.push_back("place " + std::string(key) + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right) + "," + std::to_string(r.bottom));
        return find(key) != nullptr;
    }
    int descriptor() const override { return -1; }
    unsigned handle_events() override
    {
        const unsigned c = (change_waiting ? change::Windows : 0) | (restack_waiting ? change::Stacking : 0);
        change_waiting = restack_waiting = false;
        return c;
    }
    unsigned wait_change(int) override { return handle_events(); }
    bool lost() const override { return false; }
};

ServiceWindow win(std::string key, std::string title, Rect frame, std::uint32_t states = 0, int pid = 0, std::uint32_t order = 0)
{
    ServiceWindow w;
    w.key = std::move(key);
    w.title = std::move(title);
    w.frame = frame;
    w.client = frame;
    w.states = states;
    w.pid = pid;
    w.order = order;
    return w;
}

// What an empty title key stands for: the main window.
platform::DesktopWindow library_find_empty_key(platform::Desktop& d) { return d.main_window(); }

std::vector<std::string> titles(const std::vector<platform::WindowInfo>& list)
{
    std::vector<std::string> out;
    for (const auto& w : list) out.push_back(w.title);
    return out;
}

TEST(ServiceDesktop, KeysGetNumbersThatLastAndWindowsKeepTheServicesOrder)
{
    FakeService s;
    s.windows = {win("k-a", "A", {0, 0, 10, 10}), win("k-b", "B", {0, 0, 10, 10})};
    ServiceDesktop d(s);
    const auto first = d.windows(field::Title);
    ASSERT_EQ(titles(first), (std::vector<std::string>{"A", "B"}));
    // The service's order changes, the numbers stay; a new key gets a new number.
    s.windows = {win("k-c", "C", {0, 0, 10, 10}), win("k-b", "B", {0, 0, 10, 10}), win("k-a", "A", {0, 0, 10, 10})};
    s.change_waiting = true;
    const auto second = d.windows(field::Title);
    EXPECT_EQ(second[1].id, first[1].id);
    EXPECT_EQ(second[2].id, first[0].id);
    EXPECT_NE(second[0].id, first[0].id);
    EXPECT_NE(second[0].id, first[1].id);
    EXPECT_EQ(*d.key_of(second[0].id), "k-c");
    EXPECT_EQ(d.key_of(0), nullptr);
    EXPECT_EQ(d.key_of(999), nullptr);
}

TEST(ServiceDesktop, StatesBecomeStyleBits)
{
    struct Case {
        const char* id;
        std::uint32_t states;
        std::uint32_t style;
    };
    const std::vector<Case> cases = {
        {"1", 0, ws::Visible | ws::ThickFrame},
        {"2", state::Minimized, ws::Visible | ws::Minimize | ws::ThickFrame},
        {"3", state::Maximized, ws::Visible | ws::Maximize | ws::ThickFrame},
        {"4", state::FixedSize, ws::Visible},
        {"5", state::Popup | state::Disabled, ws::Visible | ws::ThickFrame | ws::Popup | ws::Disabled},
    };
    for (const Case& c : cases) {
        FakeService s;
        s.windows = {win("k", "W", {0, 0, 10, 10}, c.states)};
        ServiceDesktop d(s);
        EXPECT_EQ(d.windows(field::Style)[0].style, c.style) << c.id;
    }
}

TEST(ServiceDesktop, HiddenWindowsStayFindableBelowTheOthersUntilTheyGo)
{
    FakeService s;
    s.windows = {win("a", "A", {0, 0, 10, 10}), win("b", "B", {0, 0, 10, 10}), win("c", "C", {0, 0, 10, 10})};
    ServiceDesktop d(s);
    const auto ids = d.windows(field::Title);
    ASSERT_TRUE(d.show(ids[0].id, platform::ShowCommand::Hide));
    ASSERT_TRUE(d.show(ids[1].id, platform::ShowCommand::Hide));
    // The compositor keeps them (minimized); they come last, most recently hidden first.
    s.windows[0].states = s.windows[1].states = state::Minimized;
    const auto list = d.windows(field::Title | field::Style);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_FALSE(list[1].style & ws::Visible);
    EXPECT_FALSE(list[1].style & ws::Minimize);
    EXPECT_TRUE(d.wait_change(0)); // hiding is a change
    // Hiding a hidden window asks nothing more; showing one hands its memo back.
    s.log.clear();
    EXPECT_TRUE(d.show(ids[0].id, platform::ShowCommand::Hide));
    EXPECT_TRUE(d.post_syscommand(ids[1].id, platform::SysCommand::Restore));
    EXPECT_EQ(s.log, (std::vector<std::string>{"restore b unhide memo-b"}));
    EXPECT_TRUE(d.windows(field::Style)[1].style & ws::Visible) << "B is shown again";
    // A hidden window that is gone is let go of: not found, not listed.
    s.windows.erase(s.windows.begin());
    s.change_waiting = true;
    EXPECT_EQ(titles(d.windows(field::Title)), (std::vector<std::string>{"B", "C"}));
    EXPECT_FALSE(d.activate(ids[0].id));
}

TEST(ServiceDesktop, CommandsAskTheServiceOnce)
{
    FakeService s;
    s.windows = {win("w", "W", {0, 0, 10, 10})};
    ServiceDesktop d(s);
    const auto w = d.windows(0)[0].id;
    struct Case {
        std::function<bool()> call;
        const char* asked;
    };
    const std::vector<Case> cases = {
        {[&] { return d.post_syscommand(w, platform::SysCommand::Close); }, "close w"},
        {[&] { return d.post_syscommand(w, platform::SysCommand::Minimize); }, "minimize w"},
        {[&] { return d.post_syscommand(w, platform::SysCommand::Maximize); }, "maximize w"},
        {[&] { return d.post_syscommand(w, platform::SysCommand::Restore); }, "restore w"},
        {[&] { return d.show(w, platform::ShowCommand::Normal); }, "normal w"},
        {[&] { return d.show(w, platform::ShowCommand::MinNoActive); }, "minimize w"},
        {[&] { return d.show(w, platform::ShowCommand::Maximized); }, "maximize w"},
        {[&] { return d.activate(w); }, "activate w"},
    };
    for (const Case& c : cases) {
        s.log.clear();
        EXPECT_TRUE(c.call()) << c.asked;
        EXPECT_EQ(s.log, std::vector<std::string>{c.asked});
    }
    // A number nobody was given asks nothing.
    s.log.clear();
    EXPECT_FALSE(d.activate(77));
    EXPECT_FALSE(d.set_position(77, {0, 0, 1, 1}));
    EXPECT_TRUE(s.log.empty());
}

TEST(ServiceDesktop, RectanglesAreOnTheScreenThatHoldsTheMainWindow)
{
    FakeService s;
    // Two outputs side by side; the right one has a panel of 40 at its bottom.
    s.screens = {{{0, 0, 1280, 800}, {0, 0, 1280, 800}}, {{1280, 0, 2304, 768}, {1280, 0, 2304, 728}}};
    s.windows = {win("main", "NewLark", {1300, 100, 1700, 400}), win("other", "Other", {1500, 200, 1600, 300})};
    s.windows[1].client = {1504, 224, 1596, 296}; // a frame of 4, a caption of 20
    ServiceDesktop d(s);
    EXPECT_EQ(d.metrics().width, 1280) << "without a main window, the first output";
    const auto list = d.windows(field::Rect);
    d.set_main_window(list[0].id);
    const platform::ScreenMetrics m = d.metrics();
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(m.height, 768);
    EXPECT_EQ(m.arrangement_bottom, 728);
    EXPECT_EQ(m.frame_x, 4);
    EXPECT_EQ(m.frame_y, 4);
    EXPECT_EQ(m.caption, 20);
    EXPECT_EQ(m.min_height, 29);
    EXPECT_EQ(d.window(list[1].id, field::Rect)->rect, (Rect{220, 200, 320, 300}));
    // Placing goes back to the layout's coordinates.
    s.log.clear();
    EXPECT_TRUE(d.set_position(list[1].id, {0, 0, 500, 400}));
    EXPECT_EQ(s.log, std::vector<std::string>{"place other 1280,0,1780,400"});
}

// A maximized or full-screen window's frame is not a normal window's (a decoration drops its
// borders there): the metrics come from a window that is neither.
TEST(ServiceDesktop, FrameMetricsComeFromANormalWindow)
{
    FakeService s;
    s.windows = {win("big", "Big", {0, 0, 1280, 800}, state::Maximized), win("full", "Full", {0, 0, 1280, 800}, state::Fullscreen)};
    s.windows[0].client = {0, 30, 1280, 800}; // a caption of 30, no borders
    s.windows[1].client = {0, 10, 1280, 800};
    ServiceDesktop d(s);
    EXPECT_EQ(d.metrics().caption, 20) << "nothing normal seen: the defaults";
    EXPECT_EQ(d.metrics().frame_x, 4);
    s.windows.push_back(win("small", "Small", {10, 10, 110, 110}));
    s.windows[2].client = {12, 35, 108, 108}; // borders of 2, a caption of 23
    s.change_waiting = true;
    const platform::ScreenMetrics m = d.metrics();
    EXPECT_EQ(m.frame_x, 2);
    EXPECT_EQ(m.frame_y, 2);
    EXPECT_EQ(m.caption, 23);
}

TEST(ServiceDesktop, WhatWasReadHoldsUntilTheServiceTellsOfAChangeOrAWindowIsActedOn)
{
    FakeService s;
    s.windows = {win("a", "A", {0, 0, 10, 10}, state::Active), win("b", "B", {0, 0, 10, 10})};
    ServiceDesktop d(s);
    // A search, a count, a read of one window and the active window: one listing.
    const auto list = d.windows(field::Title);
    d.windows(field::Title);
    EXPECT_EQ(d.window(list[1].id, field::Style)->style & ws::Visible, ws::Visible);
    EXPECT_EQ(d.active_window(), list[0].id);
    EXPECT_EQ(s.lists, 1);
    // The service tells of a change: read again, and the change is seen.
    s.windows[1].title = "B renamed";
    s.change_waiting = true;
    EXPECT_EQ(d.window(list[1].id, field::Title)->title, "B renamed");
    EXPECT_EQ(s.lists, 2);
    // An action of this program: the service tells of its change, and it is read again.
    d.post_syscommand(list[1].id, platform::SysCommand::Minimize);
    s.windows[1].states = state::Minimized;
    EXPECT_TRUE(d.window(list[1].id, field::Style)->style & ws::Minimize);
    EXPECT_EQ(s.lists, 3);
}

TEST(ServiceDesktop, AChangeOfStackingAloneReadsTheOrderOnly)
{
    FakeService s;
    s.windows = {win("a", "Alpha", {0, 0, 10, 10}), win("b", "Beta", {0, 0, 10, 10}), win("c", "Alpha two", {0, 0, 10, 10})};
    ServiceDesktop d(s);
    const auto before = d.windows(field::Title);
    ASSERT_EQ(s.lists, 1);
    // Beta comes to the top and becomes the active window.
    std::rotate(s.windows.begin(), s.windows.begin() + 1, s.windows.begin() + 2);
    s.active_key = "b";
    s.restack_waiting = true;
    // A key one window alone matches: found without asking anything.
    auto title_is = [](const char* key) {
        return [key](const platform::WindowInfo& w) { return w.title.compare(0, std::strlen(key), key) == 0; };
    };
    EXPECT_EQ(d.find(field::Title, title_is("Beta")), before[1].id);
    EXPECT_EQ(d.find(field::Title, title_is("Gamma")), 0u);
    EXPECT_EQ(s.lists + s.stackings, 1);
    // Two windows match: the order decides, and only it is read.
    EXPECT_EQ(d.find(field::Title, title_is("Alpha")), before[0].id);
    EXPECT_EQ(titles(d.windows(field::Title)), (std::vector<std::string>{"Beta", "Alpha", "Alpha two"}));
    EXPECT_EQ(d.active_window(), before[1].id);
    EXPECT_EQ(s.lists, 1);
    EXPECT_EQ(s.stackings, 1);
}

TEST(ServiceDesktop, TheMainWindowIsFoundByProcessClassAndTitle)
{
    FakeService s;
    ServiceDesktop d(s);
    d.set_main_window(0x400007); // an X window id means nothing here
    d.find_main_window({"Peanuts24", "newlark", "Baylark", 42});
    s.windows = {win("other", "Baylark", {0, 0, 10, 10}, 0, 7), win("main", "Baylark", {0, 0, 10, 10}, 0, 42)};
    s.windows[0].class_name = "Peanuts24"; // another process's window of that class and title
    s.windows[1].class_name = "peanuts24";   // as KWin writes an X client's class
    const auto list = d.windows(field::Title);
    EXPECT_EQ(d.main_window(), list[1].id);
    EXPECT_EQ(library_find_empty_key(d), list[1].id);
}

TEST(ServiceDesktop, AServiceOutOfReachIsToldOnceAndListsNothing)
{
    FakeService s;
    s.windows = {win("k", "W", {0, 0, 10, 10})};
    s.reachable = false;
    ServiceDesktop d(s);
    EXPECT_FALSE(d.can(platform::Ability::Place));
    EXPECT_FALSE(d.can(platform::Ability::Retitle));
    std::vector<std::string> told;
    d.on_unavailable([&](const std::string& problem) { told.push_back(problem); });
    EXPECT_TRUE(d.windows(field::Title).empty());
    EXPECT_TRUE(d.windows(field::Title).empty());
    EXPECT_EQ(told, std::vector<std::string>{"no service here"});
    EXPECT_EQ(s.lists, 0);
}

TEST(ServiceDesktop, ShowCommandsWaitForTheFirstWindowOfTheProgram)
{
    FakeService s;
    ServiceDesktop d(s);
    d.apply_show_command(42, platform::ShowCommand::MinNoActive);
    EXPECT_TRUE(d.show_commands_pending());
    // No notice of change, no look at the windows.
    const int lists = s.lists;
    d.wait_change(0);
    EXPECT_EQ(s.lists, lists);
    // Two windows of the program come: the first one the compositor took on gets it.
    s.windows = {win("second", "Second", {0, 0, 10, 10}, 0, 42, 8), win("first", "First", {0, 0, 10, 10}, 0, 42, 7)};
    s.change_waiting = true;
    s.log.clear();
    EXPECT_TRUE(d.wait_change(0));
    EXPECT_EQ(s.log, std::vector<std::string>{"minimize first"});
    EXPECT_FALSE(d.show_commands_pending());
}

} // namespace
