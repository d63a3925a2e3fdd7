// The window control functions over the simulated desktop: the search by title prefix, the
// actions and their not-found warnings, winplace's arithmetic, wincloseall's re-read
// arguments, itemizewin's two passes and winwaitcls's two ways out.
#include "library/catalogue.h"
#include "library/window_functions.h"
#include "platform/memory_desktop.h"
#include "tests/support/interpreter_fixture.h"

#include <gtest/gtest.h>

namespace {

using platform::ws::Maximize;
using platform::ws::Minimize;
using platform::ws::Visible;

constexpr const char* Desktop = R"(screen 640 480
window "Notepad - A.TXT" class=Notepad visible sizable active
window "Notepad - B.TXT" class=Notepad visible sizable
window "WinOldAp" visible
window "notepad lower" visible
window "" visible
window "Calc" visible minimized
window "Big" visible sizable maximized
window "Hidden one" sizable
window "Baylark Ver 6.8M" class=Peanuts24 visible sizable main
)";

struct Windows : ::testing::Test, testing_support::InterpreterFixture {
    Windows() { load(Desktop); }
    void load(const char* text)
    {
        mem.desktop = platform::MemoryDesktop();
        std::string error;
        ASSERT_TRUE(platform::load_desktop_file(text, mem.desktop, error)) << error;
    }
    platform::DesktopWindow id(std::string_view title)
    {
        for (const auto& w : mem.desktop.windows(platform::field::Title))
            if (w.title == title) return w.id;
        return 0;
    }
    std::uint32_t style(std::string_view title) { return mem.desktop.window(id(title), platform::field::Style)->style; }
    std::string posted()
    {
        std::string out;
        for (const auto& p : mem.desktop.posted())
            out += p.title + ":" + std::to_string(static_cast<unsigned>(p.command)) + ";";
        return out;
    }
    err::Code call(std::string_view text)
    {
        script::Value v;
        return eval(text, v);
    }
};

TEST_F(Windows, SearchByTitlePrefix)
{
    struct Case {
        const char* key;
        const char* found; // "" for none
    } cases[] = {
        {"Note", "Notepad - A.TXT"},              // two match: the higher in the Z order
        {"Notepad - B", "Notepad - B.TXT"},
        {"notepad", "notepad lower"},             // letter case counts
        {"NOTEPAD", ""},
        {"Notepad - A.TXT", "Notepad - A.TXT"},   // the whole title
        {"Notepad - A.TXT!", ""},                 // longer than every title
        {"WinOldAp", ""},                         // invisible to the functions
        {"WinOld", ""},
        {"Hidden", "Hidden one"},                 // hidden windows take part
        {"", "Baylark Ver 6.8M"},                 // the main window, no search
    };
    for (const Case& c : cases) {
        const platform::DesktopWindow w = library::find_window(mem.desktop, c.key);
        EXPECT_EQ(w, *c.found ? id(c.found) : 0) << c.key;
    }
}

TEST_F(Windows, EachFunctionWarnsWithItsOwnCodeWhenNothingMatches)
{
    struct Case {
        const char* line;
        err::Code code;
    } cases[] = {
        {"winclose('zz')", 1039},  {"winhide('zz')", 1040},     {"winiconize('zz')", 1041},
        {"winzoom('zz')", 1042},   {"winshow('zz')", 1043},     {"winplace(0,0,10,10,'zz')", 1044},
        {"winactivate('zz')", 1045}, {"wintitle('zz', 'new')", 1046},
    };
    for (const Case& c : cases) {
        script::Value v;
        EXPECT_EQ(eval(c.line, v), c.code) << c.line;
        EXPECT_EQ(v.integer, 0) << c.line;
    }
    EXPECT_TRUE(mem.desktop.posted().empty());
    EXPECT_EQ(mem.desktop.windows(platform::field::Title).size(), 9u);
}

TEST_F(Windows, ActionsReachTheWindowFound)
{
    EXPECT_EQ(call("winclose('Notepad - B')"), 0);
    EXPECT_EQ(id("Notepad - B.TXT"), 0u);
    EXPECT_EQ(call("winhide('Note')"), 0);
    EXPECT_FALSE(style("Notepad - A.TXT") & Visible);
    EXPECT_EQ(call("winshow('Note')"), 0); // hidden windows are still found, and restore shows them
    EXPECT_TRUE(style("Notepad - A.TXT") & Visible);
    EXPECT_EQ(call("winiconize('Note')"), 0);
    EXPECT_TRUE(style("Notepad - A.TXT") & Minimize);
    EXPECT_EQ(call("winzoom('Note')"), 0);
    EXPECT_TRUE(style("Notepad - A.TXT") & Maximize);
    EXPECT_EQ(mem.desktop.window(id("Notepad - A.TXT"), platform::field::Rect)->rect, (platform::Rect{0, 0, 640, 480}));
    EXPECT_EQ(call("wintitle('Notepad - A', 'Renamed')"), 0);
    EXPECT_NE(id("Renamed"), 0u);
    EXPECT_EQ(posted(), "Notepad - B.TXT:61536;Notepad - A.TXT:61728;Notepad - A.TXT:61472;Notepad - A.TXT:61488;");
}

TEST_F(Windows, EmptyKeyActsOnTheMainWindowExceptForClosing)
{
    const platform::DesktopWindow main = mem.desktop.main_window();
    EXPECT_EQ(call("winclose('')"), 0);
    EXPECT_EQ(call("winclose('Baylark')"), 0); // found, but never closed this way
    EXPECT_TRUE(mem.desktop.posted().empty());
    EXPECT_EQ(call("winhide('')"), 0);
    EXPECT_FALSE(mem.desktop.window(main, platform::field::Style)->style & Visible);
    EXPECT_EQ(call("winiconize('')"), 0);
    EXPECT_TRUE(mem.desktop.window(main, platform::field::Style)->style & Minimize);
    EXPECT_EQ(call("winshow('')"), 0);
    EXPECT_EQ(call("winplace(0, 0, 500, 500, '')"), 0);
    EXPECT_EQ(mem.desktop.window(main, platform::field::Rect)->rect, (platform::Rect{0, 0, 320, 240}));
    EXPECT_EQ(call("wintitle('', 'NewLark')"), 0);
    EXPECT_EQ(mem.desktop.window(main, platform::field::Title)->title, "NewLark");
    EXPECT_EQ(call("winactivate('')"), 0);
    EXPECT_EQ(mem.desktop.active_window(), main);
    EXPECT_EQ(call("winzoom('')"), 0);
    EXPECT_TRUE(mem.desktop.window(main, platform::field::Style)->style & Maximize);
}

TEST_F(Windows, IconizingAnIconicAndZoomingAZoomedWindowPostNothing)
{
    EXPECT_EQ(call("winiconize('Calc')"), 0);
    EXPECT_EQ(call("winzoom('Big')"), 0);
    EXPECT_TRUE(mem.desktop.posted().empty());
}

TEST_F(Windows, WinactivateRestoresAnIconicWindowAndActivatesTheOwnedDialogOfADisabledOne)
{
    load(R"(window "Editor" visible sizable disabled
window "Other" visible sizable active
window "Find" visible popup owner=1
window "Term" class=tty visible minimized
window "Calc" visible minimized
)");
    EXPECT_EQ(call("winactivate('Calc')"), 0);
    EXPECT_EQ(posted(), "Calc:61728;");
    EXPECT_FALSE(style("Calc") & Minimize);
    EXPECT_EQ(call("winactivate('Editor')"), 0);
    EXPECT_EQ(mem.desktop.active_window(), id("Find"));
    EXPECT_EQ(call("winactivate('Term')"), 0);
    EXPECT_EQ(mem.desktop.active_window(), id("Term"));
}

TEST(WinPlace, Arithmetic)
{
    platform::ScreenMetrics m; // 640 x 480, minimum 100 x 27
    struct Case {
        int l, t, r, b;
        platform::Rect want;
    } cases[] = {
        {0, 0, 1000, 1000, {0, 0, 640, 480}},           // fills the screen
        {0, 0, 0, 0, {0, 0, 100, 27}},                  // minimum size at the top left
        {2500, 3000, 2001, 9999, {540, 453, 1180, 933}}, // screen size, corner of it on the screen
        {-5000, -5000, -1000, -1000, {-540, -453, 100, 27}}, // a minimum-size corner stays on it
        {500, 500, 250, 250, {320, 240, 420, 267}},     // right of left: minimum size
        {250, 250, 750, 750, {160, 120, 480, 360}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(library::place_rect(c.l, c.t, c.r, c.b, m), c.want) << c.l << "," << c.t << "," << c.r << "," << c.b;
}

TEST_F(Windows, WinplaceMovesTheWindowFound)
{
    EXPECT_EQ(call("winplace(250, 250, 750, 750, 'Notepad - B')"), 0);
    EXPECT_EQ(mem.desktop.window(id("Notepad - B.TXT"), platform::field::Rect)->rect, (platform::Rect{160, 120, 480, 360}));
    EXPECT_EQ(call("winplace(0, 0, 1000, 1000, 'Notepad - B')"), 0);
    EXPECT_EQ(mem.desktop.window(id("Notepad - B.TXT"), platform::field::Rect)->rect, (platform::Rect{0, 0, 640, 480}));
    EXPECT_EQ(mem.desktop.windows(platform::field::Title)[0].title, "Notepad - A.TXT"); // Z order unchanged
}

TEST_F(Windows, ADesktopThatCannotPlaceOrRetitleWarnsAndLeavesTheWindowAsItWas)
{
    mem.desktop.set_unable(platform::Ability::Place);
    mem.desktop.set_unable(platform::Ability::Retitle);
    const platform::Rect before = mem.desktop.window(id("Notepad - B.TXT"), platform::field::Rect)->rect;
    EXPECT_EQ(call("winplace(0, 0, 1000, 1000, 'Notepad - B')"), err::WinPlaceCannotPlace);
    EXPECT_EQ(mem.desktop.window(id("Notepad - B.TXT"), platform::field::Rect)->rect, before);
    EXPECT_EQ(call("wintitle('Notepad - B', 'Renamed')"), err::WinTitleCannotRetitle);
    EXPECT_NE(id("Notepad - B.TXT"), 0u);
    // The search comes first: a key that matches nothing is still not found.
    EXPECT_EQ(call("winplace(0, 0, 1000, 1000, 'Nothing')"), err::WinPlaceNotFound);
    EXPECT_EQ(call("wintitle('Nothing', 'Renamed')"), err::WinTitleNotFound);
    // What the desktop can do goes on as before.
    EXPECT_EQ(call("winiconize('Notepad - B')"), 0);
    EXPECT_TRUE(style("Notepad - B.TXT") & Minimize);
}

TEST_F(Windows, WincloseallClosesEveryTitledWindowNoKeyMatches)
{
    ASSERT_EQ(call("wincloseall('Notepad', 'Hid')"), 0);
    std::string left;
    for (const auto& w : mem.desktop.windows(platform::field::Title)) left += w.title + ";";
    // WinOldAp and the untitled window are left alone, the main window is never closed.
    EXPECT_EQ(left, "Notepad - A.TXT;Notepad - B.TXT;WinOldAp;;Hidden one;Baylark Ver 6.8M;");
    EXPECT_EQ(posted(), "notepad lower:61536;Calc:61536;Big:61536;");
}

TEST_F(Windows, WincloseallReadsItsArgumentsOncePerTitledWindowPlusOnce)
{
    // The first key never matches, so every key is read for every titled window (7 here), plus
    // the last reading; a window that ignores closing stays and is counted like the others.
    load(R"(window "One" visible
window "Two" visible ignores=close
window "WinOldAp" visible
window "Keep" visible
)");
    ASSERT_EQ(call("wincloseall(strcat('x', clipappend('.')), 'Keep')"), 0);
    EXPECT_EQ(mem.clipboard.text(), std::string(5, '.')); // One, Two, Keep, the main window, the end
    EXPECT_EQ(posted(), "One:61536;Two:61536;");
    // A key that matches stops the reading for that window: the second key is not read then.
    mem.clipboard.set_text("");
    ASSERT_EQ(call("wincloseall('', clipappend('.'))"), 0);
    EXPECT_EQ(mem.clipboard.text(), ".");
}

TEST_F(Windows, WincloseallSyntaxErrorsStopAtOnce)
{
    struct Case {
        const char* line;
        err::Code code;
    } cases[] = {
        {"wincloseall()", 3061},
        {"wincloseall('Notepad' 'x')", 2038},
        {"wincloseall('zz', )", 3061},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.line), c.code) << c.line;
        EXPECT_TRUE(mem.desktop.posted().empty()) << c.line;
    }
}

TEST_F(Windows, WincloseallLeavesTheLineReadyAfterIt)
{
    ASSERT_TRUE(run("a = strcat(wincloseall('N', 'C', 'B', 'H', 'n'), 'z')"));
    EXPECT_EQ(var("a"), "0z");
    EXPECT_TRUE(mem.desktop.posted().empty());
}

TEST_F(Windows, ItemizewinListsEveryTitledWindowWithATab)
{
    ASSERT_TRUE(run("a = itemizewin('')"));
    EXPECT_EQ(var("a"), "Notepad - A.TXT\tNotepad - B.TXT\tnotepad lower\tCalc\tBig\tHidden one\tBaylark Ver 6.8M\t");
    load("window \"WinOldAp\" visible\nwindow \"\" visible main\n");
    ASSERT_TRUE(run("a = itemizewin('')"));
    EXPECT_EQ(var("a"), "");
}

// The services of mem with a desktop of the test's own.
platform::Services services_with(platform::MemoryServices& mem, platform::Desktop& desktop)
{
    platform::Services s = mem.services();
    return platform::Services{s.dialogs, s.pump,        s.clock,       s.environment, s.profile, s.input, s.files,
                              s.menu_source, s.file_system, s.clipboard, s.dll,         s.workdir, desktop};
}

// A desktop whose windows change between the two passes of itemizewin.
class ShiftingDesktop : public platform::MemoryDesktop {
public:
    std::vector<platform::WindowInfo> windows(unsigned fields) override
    {
        if (++m_calls == 2) {
            platform::WindowInfo extra;
            extra.title = "Newcomer with a long title";
            add_window(extra, Place::Top);
        }
        return MemoryDesktop::windows(fields);
    }

private:
    int m_calls = 0;
};

TEST(Itemizewin, WindowsThatAppearBetweenThePassesAreCutOff)
{
    platform::MemoryServices mem;
    ShiftingDesktop desktop;
    platform::WindowInfo w;
    w.title = "Abc";
    desktop.add_window(w);
    script::Interpreter in{services_with(mem, desktop), library::catalogue()};
    script::Value out;
    ASSERT_EQ(script::run_statement(in, "itemizewin('')", out), err::None);
    EXPECT_EQ(out.text, "Newc"); // the four characters the first pass counted
}

TEST_F(Windows, TitlesAreReadUpTo256Characters)
{
    const std::string long_title(10000, 'L');
    platform::WindowInfo w;
    w.title = long_title;
    mem.desktop.add_window(w, platform::MemoryDesktop::Place::Top);
    ASSERT_TRUE(run("a = itemizewin('')\nb = strlen(a)"));
    EXPECT_EQ(var("b"), std::to_string(256 + 1 + 83));
    EXPECT_EQ(library::read_title("ab\xC3\xA9" "cd", 3), "ab"); // never half a character
}

TEST_F(Windows, KeysAndTitlesAreComparedWhole)
{
    // Longer than the 256 characters a title is shown with: a cut would let a key match a
    // window it does not name, or keep a key from matching the window it names.
    const std::string head(256, 'T');
    for (const std::string& title : {head + "-one", "C" + std::string(199, 'c')}) {
        platform::WindowInfo w;
        w.title = title;
        w.style = Visible;
        mem.desktop.add_window(w, platform::MemoryDesktop::Place::Top);
    }
    struct Case {
        std::string key;
        std::string found; // "" for none
    } cases[] = {
        {head + "-one", head + "-one"},
        {head + "-", head + "-one"},
        {head + "-two", ""},
        {head + "-one!", ""}, // longer than every title
    };
    for (const Case& c : cases)
        EXPECT_EQ(library::find_window(mem.desktop, c.key), c.found.empty() ? 0 : id(c.found)) << c.key.substr(250);
    // wincloseall with a key of 141 characters keeps the window whose title begins with it.
    ASSERT_TRUE(run("c = strcat('C', '" + std::string(70, 'c') + "', '" + std::string(70, 'c') +
                    "')\nwincloseall(c, 'Notepad', 'notepad', 'Calc', 'Big', 'Hidden', 'TTT')"));
    EXPECT_EQ(posted(), "");
    ASSERT_TRUE(run("winwaitcls(strcat(c, 'x'))\nk = LastError"));
    EXPECT_EQ(var("k"), "0");
}

// A desktop that goes away (its display's server dies) at the second wait for a change.
class VanishingDesktop : public platform::MemoryDesktop {
public:
    bool wait_change(int timeout_ms) override
    {
        if (++waits == 2) {
            gone = true;
            while (!windows(platform::field::Title).empty()) remove_window(windows(platform::field::Title).front().id);
        }
        return gone || MemoryDesktop::wait_change(timeout_ms);
    }
    bool lost() const override { return gone; }
    int waits = 0;
    bool gone = false;
};

TEST(Winwaitcls, ALostDesktopEndsTheWaitWithAnError)
{
    platform::MemoryServices mem;
    VanishingDesktop desktop;
    platform::WindowInfo w;
    w.title = "Doomed";
    desktop.add_window(w);
    desktop.on_wait([] {});
    script::Interpreter in{services_with(mem, desktop), library::catalogue()};
    script::Value out;
    EXPECT_EQ(script::run_statement(in, "winwaitcls('Doomed')", out), err::DesktopLost);
    EXPECT_EQ(desktop.waits, 2);
    // Once lost, it ends at once, also when nothing would match.
    EXPECT_EQ(script::run_statement(in, "winwaitcls('Nothing')", out), err::DesktopLost);
    EXPECT_EQ(desktop.waits, 2);
}

TEST_F(Windows, WingetactGivesTheActiveWindowsTitle)
{
    ASSERT_TRUE(run("a = wingetact()\nwinactivate('Big')\nb = wingetact()"));
    EXPECT_EQ(var("a"), "Notepad - A.TXT");
    EXPECT_EQ(var("b"), "Big");
    mem.desktop.set_active(0);
    ASSERT_TRUE(run("c = wingetact()"));
    EXPECT_EQ(var("c"), "");
}

TEST_F(Windows, WinwaitclsEndsWhenTheWindowGoes)
{
    int waits = 0;
    mem.desktop.on_wait([&] {
        if (++waits == 3) mem.desktop.remove_window(id("Notepad - B.TXT"));
    });
    EXPECT_EQ(call("winwaitcls('Notepad - B')"), 0);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(call("winwaitcls('nothing')"), 0); // no match: at once
    EXPECT_EQ(waits, 3);
}

TEST_F(Windows, WinwaitclsEndsOnTheCancelRequest)
{
    int peeks = 0;
    mem.pump.on_peek([&] {
        if (++peeks == 5) in.flags.cancel_request = true;
    });
    mem.desktop.on_wait([] {});
    EXPECT_EQ(call("winwaitcls('')"), 0); // an empty key matches every titled window
    EXPECT_GE(peeks, 5);
}

TEST_F(Windows, WinwaitclsCallsWinclose)
{
    // The way to wait for a close: winclose, then winwaitcls on the same key.
    mem.desktop.on_wait([] {});
    ASSERT_TRUE(run("winclose('Calc')\nwinwaitcls('Calc')"));
    EXPECT_EQ(id("Calc"), 0u);
}

TEST_F(Windows, FiveHundredWindows)
{
    for (int k = 0; k < 500; ++k) {
        platform::WindowInfo w;
        w.title = "Window " + std::to_string(k);
        w.style = Visible;
        mem.desktop.add_window(w);
    }
    ASSERT_TRUE(run("winhide('Window 499')"));
    EXPECT_FALSE(style("Window 499") & Visible);
    ASSERT_TRUE(run("a = itemizewin('')\nb = strlen(a)\nwincloseall('Window 1', 'Baylark')"));
    // 83 bytes for the titled windows of the fixture, then 10, 90 and 400 titles of 8, 9 and 10 bytes
    EXPECT_EQ(var("b"), std::to_string(83 + 10 * 9 + 90 * 10 + 400 * 11));
    // Window 1, 10-19, 100-199 and the main window stay; WinOldAp and the untitled one too.
    EXPECT_EQ(mem.desktop.windows(platform::field::Title).size(), 1u + 10 + 100 + 1 + 2);
}

} // namespace
