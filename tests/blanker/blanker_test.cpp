// The blanker's rules: command line, clock texts, geometry, greeting box, wake-up counting and
// the clock and blank states over a recording host.
#include "blanker/blanker.h"
#include "blanker/blanker_strings.h"
#include "blanker/greeting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace blanker;

namespace {

// The expected values describe the settings after parsing: minutes is already capped at 99, and
// shown is false only when a minus sign came with a usable number. The threshold needs no column,
// because the test derives it as minutes times 60.
struct LineCase {
    const char* line;
    int minutes;
    bool shown;
};

TEST(CommandLine, FirstThreeCharactersSignAndCap)
{
    // The sign and leading blanks count among the three characters read. "-120" is therefore read
    // as "-12" and gives 12, while "120" is read whole and capped to 99. In "   7" the digit is
    // the fourth character and is lost. "-0" keeps the clock shown, so the sign hides it only
    // together with a number above zero.
    const LineCase cases[] = {
        {"5", 5, true},     {"-5", 5, false}, {"0", 0, true},   {"", 0, true},     {"120", 99, true},
        {"1234", 99, true}, {"12a", 12, true}, {"  7", 7, true}, {"   7", 0, true}, {"+3", 3, true},
        {"-0", 0, true},    {"x5", 0, true},   {"-99", 99, false}, {"-120", 12, false}, {" -5", 5, false},
    };
    for (const LineCase& c : cases) {
        const BlankerSettings s = read_command_line(c.line);
        EXPECT_EQ(s.minutes, c.minutes) << c.line;
        EXPECT_EQ(s.clock_shown, c.shown) << c.line;
        EXPECT_EQ(s.threshold_seconds(), static_cast<std::uint32_t>(c.minutes) * 60) << c.line;
    }
}

TEST(ClockMode, ModesAndPeriods)
{
    EXPECT_EQ(clock_mode_from(0), ClockMode::Version);
    EXPECT_EQ(clock_mode_from(1), ClockMode::Seconds);
    EXPECT_EQ(clock_mode_from(2), ClockMode::Minutes);
    // Values on either side of the range 0 to 2 fall back to the version text, so a bad number
    // from the profile still gives a valid mode.
    EXPECT_EQ(clock_mode_from(3), ClockMode::Version);
    EXPECT_EQ(clock_mode_from(-1), ClockMode::Version);
    // The periods are in seconds. The Blanker tests below see them as timer milliseconds, 15
    // becoming 15000, and as the amount that one tick adds to the idle count.
    EXPECT_EQ(tick_period(ClockMode::Version), 60);
    EXPECT_EQ(tick_period(ClockMode::Seconds), 1);
    EXPECT_EQ(tick_period(ClockMode::Minutes), 15);
    // a right click goes from the time without seconds to the version text to seconds
    EXPECT_EQ(next_mode(ClockMode::Minutes), ClockMode::Version);
    EXPECT_EQ(next_mode(ClockMode::Version), ClockMode::Seconds);
    EXPECT_EQ(next_mode(ClockMode::Seconds), ClockMode::Minutes);
}

// The weekday is passed in, not computed from the date, with 0 for Sunday. A new case has to
// supply the matching day itself, or its expected text will name the wrong one.
platform::LocalTime at(int y, int mo, int d, int wd, int h, int mi, int s)
{
    platform::LocalTime t;
    t.year = y, t.month = mo, t.day = d, t.weekday = wd, t.hour = h, t.minute = mi, t.second = s;
    return t;
}

// idate orders the date as 0 month first, 1 day first, 2 year first. Only itime 1 gives the
// 24-hour clock; case 10 shows that 2 still counts as 12-hour. A separator of '\0' stands for one
// missing from the settings.
struct TextCase {
    const char* name;
    int idate, itime;
    char dsep, tsep;
    const char* am;
    const char* pm;
    platform::LocalTime t;
    ClockMode mode;
    const char* expected;
};

TEST(ClockText, AllModesAndIntlSettings)
{
    // Every expected text has the same columns: day 3, blank, date 8, blank, time 8, blank, suffix
    // 2, which adds up to 24. Parts that are not shown become blanks, so 7:05 without seconds is
    // followed by three blanks for ":09" and one more before PM. Only the first number of the date
    // and the hour lose their leading zero.
    const TextCase cases[] = {
        {"1 mdy 12h pm", 0, 0, '/', ':', "AM", "PM", at(2026, 12, 23, 3, 19, 5, 9), ClockMode::Seconds,
         "Wed 12/23/26  7:05:09 PM"},
        {"2 seconds blanked", 0, 0, '/', ':', "AM", "PM", at(2026, 12, 23, 3, 19, 5, 9), ClockMode::Minutes,
         "Wed 12/23/26  7:05    PM"},
        {"3 leading zero of month", 0, 0, '/', ':', "AM", "PM", at(2027, 1, 4, 1, 0, 0, 0), ClockMode::Seconds,
         "Mon  1/04/27 12:00:00 AM"},
        {"4 noon is PM", 0, 0, '/', ':', "AM", "PM", at(2027, 1, 4, 1, 12, 30, 0), ClockMode::Seconds,
         "Mon  1/04/27 12:30:00 PM"},
        {"5 dmy 24h", 1, 1, '.', ':', "AM", "PM", at(2027, 3, 7, 0, 9, 8, 7), ClockMode::Seconds,
         "Sun  7.03.27  9:08:07   "},
        {"6 ymd 24h separators", 2, 1, '-', '.', "AM", "PM", at(2005, 6, 9, 4, 23, 59, 58), ClockMode::Minutes,
         "Thu  5-06-09 23.59      "},
        {"7 am text cut to two", 0, 0, '/', ':', "vorm", "nachm", at(1999, 10, 30, 6, 11, 1, 2), ClockMode::Seconds,
         "Sat 10/30/99 11:01:02 vo"},
        {"8 short am text padded", 0, 0, '/', ':', "a", "p", at(2000, 2, 29, 2, 13, 0, 0), ClockMode::Minutes,
         "Tue  2/29/00  1:00    p "},
        {"9 missing separators blank", 0, 0, '\0', '\0', "AM", "PM", at(2026, 12, 23, 3, 8, 5, 9), ClockMode::Seconds,
         "Wed 12 23 26  8 05 09 AM"},
        {"10 iTime 2 is 12-hour", 0, 2, '/', ':', "AM", "PM", at(2026, 12, 23, 3, 15, 0, 0), ClockMode::Minutes,
         "Wed 12/23/26  3:00    PM"},
    };
    for (const TextCase& c : cases) {
        script::IntlSettings intl;
        intl.date_order = c.idate;
        intl.time_format = c.itime;
        intl.date_separator = c.dsep;
        intl.time_separator = c.tsep;
        intl.am = c.am;
        intl.pm = c.pm;
        // The day names come from the message table, so the expected "Wed" or "Sun" also depends
        // on that text being cut into three-letter names by weekday.
        intl.day_names = std::string(msg::load(msg::DayNames));
        const std::string text = clock_text(c.t, intl, c.mode);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_EQ(text.size(), 24u) << c.name;
    }
}

TEST(ClockGeometry, PositionArithmetic)
{
    // 8 x 16 font, 1-pixel borders, 1024 x 768 screen: window 202 x 19
    ClockGeometry g = clock_geometry(8, 16, 1, 1, 1024, 768, 1000, 1000);
    // The width is 25 character cells plus both borders, 25 * 8 + 2 = 202, one cell more than the
    // 24 characters of the clock text. The height is 16 + 2 + 1 = 19. Position 1000 means the far
    // edge, so x is the whole free width, 1024 - 202 = 822, and y is 768 - 19 = 749.
    EXPECT_EQ(g.window, (Rect{822, 749, 202, 19}));
    EXPECT_EQ(g.free_width, 822);
    EXPECT_EQ(g.free_height, 749);
    g = clock_geometry(8, 16, 1, 1, 1024, 768, 0, 0);
    EXPECT_EQ(g.window, (Rect{0, 0, 202, 19}));
    g = clock_geometry(8, 16, 1, 1, 1024, 768, 500, 333);
    EXPECT_EQ(g.window, (Rect{411, 249, 202, 19})); // 822*500/1000, 749*333/1000 = 249.4
    g = clock_geometry(8, 16, 1, 1, 1024, 768, 5000, -20);
    EXPECT_EQ(g.window, (Rect{822, 0, 202, 19})); // clamped to 0-1000
    g = clock_geometry(7, 13, 2, 3, 800, 600, 1000, 1000);
    // Unequal borders show which one goes where: 25 * 7 + 2 * 2 = 179 for the width and 13 + 2 * 3
    // + 1 = 20 for the height.
    EXPECT_EQ(g.window, (Rect{800 - 179, 600 - 20, 179, 20}));
}

TEST(ClockGeometry, RememberedPositionWrapsNegativeToFreeExtent)
{
    // The border is taken off first, 101 - 1 = 100, and the result is then held to the free
    // extent. Zero is the edge case: 0 - 1 is already negative, so it goes to 822, while 1 gives 0
    // and stays at the left.
    EXPECT_EQ(remembered_position(101, 1, 822), 100);
    EXPECT_EQ(remembered_position(823, 1, 822), 822);
    EXPECT_EQ(remembered_position(900, 1, 822), 822);
    EXPECT_EQ(remembered_position(-30, 1, 822), 822); // dragged past the left edge: right edge
    EXPECT_EQ(remembered_position(1, 1, 822), 0);
    EXPECT_EQ(remembered_position(0, 1, 822), 822);
}

TEST(Greeting, RandomSequenceAndText)
{
    // A new generator starts from the same state each time, so the numbers are repeatable. The box
    // placement test relies on this when it expects 41 and 18467 again.
    GreetingRandom r;
    // the sequence the 32-bit state gives from 1
    EXPECT_EQ(r.next(), 41);
    EXPECT_EQ(r.next(), 18467);
    EXPECT_EQ(r.next(), 6334);
    EXPECT_EQ(r.next(), 26500);
    // Only an empty text or exactly one blank is replaced by the version text; two blanks count as
    // a greeting of their own. Longer texts are cut to 30 characters, which also bounds the width
    // of the box.
    EXPECT_EQ(greeting_text(" "), "Baylark Ver 6.8M");
    EXPECT_EQ(greeting_text(""), "Baylark Ver 6.8M");
    EXPECT_EQ(greeting_text("Hello"), "Hello");
    EXPECT_EQ(greeting_text("  "), "  ");
    EXPECT_EQ(greeting_text(std::string(40, 'g')), std::string(30, 'g'));
}

TEST(Greeting, BoxPlacementStaysOnScreen)
{
    GreetingRandom r;
    // The box is as wide as the longer of greeting and prompt plus 4 cells, 13 + 4 = 17 here and
    // 30 + 4 = 34 below, and it is 4 rows high. The first random number places x and the second y,
    // so swapping the two draws would break the checks that follow.
    Rect b = greeting_box(1024, 768, 5, 8, 16, r); // "Press Any Key" is longer: 17 characters
    EXPECT_EQ(b.width, 17 * 8);
    EXPECT_EQ(b.height, 64);
    EXPECT_EQ(b.x, 41 % (1024 - 136));
    EXPECT_EQ(b.y, 18467 % (768 - 64));
    b = greeting_box(1024, 768, 30, 8, 16, r);
    EXPECT_EQ(b.width, 34 * 8);
    // The remainder is always smaller than the free extent, so the box never quite touches the far
    // edge. With 640 - 160 = 480 free, x is at most 479 and the right side at most 639.
    for (int i = 0; i < 2000; ++i) {
        b = greeting_box(640, 480, 16, 8, 16, r);
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LT(b.x + b.width, 640);
        EXPECT_LT(b.y + b.height, 480);
    }
    // a screen narrower than the box: it starts at the edge instead of dividing by zero
    b = greeting_box(100, 40, 30, 8, 16, r);
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
}

// A host that records what the blanker asks of it and lets the test set the idle counter.
struct FakeHost : BlankerHost {
    // Only screen, paint and launcher calls are logged. Timer, notification and idle calls just
    // update fields, so an empty log does not mean that the host was never called.
    std::vector<std::string> log;
    std::uint32_t idle = 0;
    bool notifications = false;
    bool inhibited = false;
    bool timer_ok = true;
    std::uint32_t timer_ms = 0;
    bool timer_running = false;
    ActiveWindow active = ActiveWindow::Other;
    std::uint32_t baylark = 0;
    bool covered = false;
    Rect restored;
    bool restored_shown = false;

    bool start_timer(std::uint32_t ms) override
    {
        // The period is recorded even when the timer is refused, so timer_ms tells what was asked
        // for and timer_running whether it was granted.
        timer_ms = ms;
        timer_running = timer_ok;
        return timer_ok;
    }
    void stop_timer() override { timer_running = false; }
    std::uint32_t query_activity(std::uint32_t value) override
    {
        // The count from before the addition is returned, so a tick does not see its own period.
        // This is why one minute in steps of 15 seconds takes five ticks and not four.
        const std::uint32_t was = idle;
        idle += value;
        return was;
    }
    void set_notifications(bool on) override { notifications = on; }
    ActiveWindow active_window() override { return active; }
    bool blanking_inhibited() override { return inhibited; }
    void reset_idle() override { idle = 0; }
    void cover_screen() override { covered = true, log.push_back("cover"); }
    void uncover_screen(const Rect& r, bool shown) override
    {
        covered = false, restored = r, restored_shown = shown;
        log.push_back("uncover");
    }
    void repaint(Erase e) override { log.push_back(e == Erase::Yes ? "repaint erase" : "repaint"); }
    std::uint32_t find_baylark_window() override { return baylark; }
    void bring_win_forth(std::uint32_t w) override { log.push_back("bring " + std::to_string(w)); }
    void ignite_baylark() override { log.push_back("ignite"); }
    void start_info() override { log.push_back("info"); }
};

// The shared clock window lies at 822, 749 with size 202 x 19, and its free extents are 822 and
// 749.
ClockGeometry geometry() { return clock_geometry(8, 16, 1, 1, 1024, 768, 1000, 1000); }

TEST(Blanker, BlanksAtTheFifthTickOfFifteenSecondsWithOneMinute)
{
    FakeHost h;
    Blanker b(h, read_command_line("1"), ClockMode::Minutes, geometry());
    b.start();
    EXPECT_EQ(h.timer_ms, 15000u);
    // These ticks see 0, 15, 30 and 45 idle seconds. The fifth sees 60, which equals the
    // threshold, and reaching it is enough to blank.
    for (int tick = 1; tick <= 4; ++tick) {
        b.on_tick();
        EXPECT_FALSE(b.blanked()) << tick;
    }
    b.on_tick();
    EXPECT_TRUE(b.blanked());
    EXPECT_TRUE(h.covered);
    EXPECT_TRUE(h.notifications);
    EXPECT_EQ(h.timer_ms, 60000u);
    EXPECT_EQ(b.paint_content(), PaintContent::Greeting);
    h.log.clear();
    b.on_tick(); // the blank timer: the greeting box moves
    EXPECT_EQ(h.log, std::vector<std::string>{"repaint erase"});
}

TEST(Blanker, NeverBlanksWithZeroAndRedrawsOnlyTimeModes)
{
    FakeHost h;
    Blanker b(h, read_command_line("0"), ClockMode::Seconds, geometry());
    b.start();
    EXPECT_EQ(h.timer_ms, 1000u);
    // This adds up to 10000 idle seconds, yet a threshold of zero switches blanking off; it does
    // not mean blanking at once.
    for (int i = 0; i < 10000; ++i) b.on_tick();
    EXPECT_FALSE(b.blanked());
    EXPECT_EQ(h.log.back(), "repaint");
    FakeHost v;
    Blanker version(v, read_command_line("0"), ClockMode::Version, geometry());
    version.on_tick();
    EXPECT_TRUE(v.log.empty());
}

TEST(Blanker, HiddenClockWorksInVersionMode)
{
    FakeHost h;
    Blanker b(h, read_command_line("-1"), ClockMode::Seconds, geometry());
    // A hidden clock overrides the mode asked for, so its timer runs once a minute and not every
    // second.
    EXPECT_EQ(b.mode(), ClockMode::Version);
    b.start();
    EXPECT_EQ(h.timer_ms, 60000u);
    b.on_tick(); // idle 0 before this tick's 60 seconds are added
    EXPECT_FALSE(b.blanked());
    b.on_tick();
    EXPECT_TRUE(b.blanked());
    b.on_input(InputKind::Other);
    EXPECT_FALSE(h.restored_shown); // put back hidden
}

TEST(Blanker, DosWindowsAndInhibitionsKeepTheScreen)
{
    FakeHost h;
    // Ten times the threshold, so nothing but the active DOS window can be holding the blanking
    // back.
    h.idle = 600;
    h.active = ActiveWindow::Dos;
    Blanker b(h, read_command_line("1"), ClockMode::Minutes, geometry());
    b.on_tick();
    EXPECT_FALSE(b.blanked());
    h.active = ActiveWindow::DosIconic; // an iconic one stops the idle count
    const std::uint32_t idle = h.idle;
    b.on_tick();
    EXPECT_EQ(h.idle, idle);
    h.active = ActiveWindow::Other;
    h.inhibited = true;
    b.on_tick();
    EXPECT_FALSE(b.blanked());
    EXPECT_EQ(h.idle, 0u); // re-armed: the whole minute runs again once the inhibition ends
    h.inhibited = false;
    for (int i = 0; i < 4; ++i) b.on_tick();
    EXPECT_FALSE(b.blanked());
    b.on_tick();
    EXPECT_TRUE(b.blanked());
}

TEST(Blanker, AHoldShorterThanTheIdleTimeStillRestartsIt)
{
    // Three ticks of 15 s held (45 s, less than the minute), then released: the whole minute
    // runs again from the last held tick, so the screen blanks at the fifth tick after it.
    FakeHost h;
    Blanker b(h, read_command_line("1"), ClockMode::Minutes, geometry());
    h.inhibited = true;
    // Each held tick sets the count back to 0. If 15, 30 and 45 were left to build up, the screen
    // would blank at the second tick after the release.
    for (int i = 0; i < 3; ++i) b.on_tick();
    EXPECT_EQ(h.idle, 0u);
    h.inhibited = false;
    for (int tick = 1; tick <= 4; ++tick) {
        b.on_tick();
        EXPECT_FALSE(b.blanked()) << tick;
    }
    b.on_tick();
    EXPECT_TRUE(b.blanked());
}

TEST(Blanker, SixMouseMovesKeepItBlankTheSeventhWakes)
{
    FakeHost h;
    // Starting at the threshold of 60 lets a single tick blank the screen. The tests below use the
    // same shortcut with the seconds that fit their own command line.
    h.idle = 60;
    Blanker b(h, read_command_line("1"), ClockMode::Minutes, geometry());
    b.on_tick();
    ASSERT_TRUE(b.blanked());
    for (int i = 0; i < 6; ++i) b.on_input(InputKind::MouseMove);
    EXPECT_TRUE(b.blanked());
    b.on_input(InputKind::MouseMove);
    EXPECT_FALSE(b.blanked());
    EXPECT_FALSE(h.notifications);
    // Waking undoes each part of blanking: the timer goes from the 60-second blank period back to
    // the 15 seconds of the mode, and the clock returns to its former place.
    EXPECT_EQ(h.timer_ms, 15000u);
    EXPECT_EQ(h.restored, geometry().window);
    EXPECT_TRUE(h.restored_shown);
    // blanked again: the count starts afresh, and a key wakes at once
    h.idle = 60;
    b.on_tick();
    ASSERT_TRUE(b.blanked());
    EXPECT_EQ(b.mouse_moves(), 0);
    b.on_input(InputKind::MouseMove);
    b.on_input(InputKind::Other);
    EXPECT_FALSE(b.blanked());
    b.on_input(InputKind::Other); // not blanked: ignored
    EXPECT_FALSE(b.blanked());
}

TEST(Blanker, NoBlankTimerLeavesTheScreenBlack)
{
    FakeHost h;
    h.idle = 60;
    Blanker b(h, read_command_line("1"), ClockMode::Minutes, geometry());
    // The refusal is set only now, and start is not called, so it is the timer asked for on
    // blanking that fails. Without that timer the greeting could not move, so nothing is painted.
    h.timer_ok = false;
    b.on_tick();
    ASSERT_TRUE(b.blanked());
    EXPECT_EQ(b.paint_content(), PaintContent::Nothing);
}

TEST(Blanker, LauncherClicksAndModeCycling)
{
    FakeHost h;
    Blanker b(h, read_command_line("5"), ClockMode::Minutes, geometry());
    // The launcher window is looked up on each double-click: 0 means none was found and the
    // program is started, while any other value is the window to bring forward.
    b.on_left_double_click();
    EXPECT_EQ(h.log.back(), "ignite");
    h.baylark = 77;
    b.on_left_double_click();
    EXPECT_EQ(h.log.back(), "bring 77");
    b.on_next_mode(); // right click
    EXPECT_EQ(b.mode(), ClockMode::Version);
    EXPECT_EQ(h.timer_ms, 60000u);
    b.on_next_mode();
    EXPECT_EQ(b.mode(), ClockMode::Seconds);
    EXPECT_EQ(h.timer_ms, 1000u);
    // a right double-click: the first click, then the double-click; the mode ends unchanged
    b.on_next_mode();
    // The first click has already moved the mode from Seconds to Minutes, so the double-click has
    // to bring it back as well as open the information.
    b.on_right_double_click();
    EXPECT_EQ(b.mode(), ClockMode::Seconds);
    EXPECT_NE(std::find(h.log.begin(), h.log.end(), "info"), h.log.end());
}

TEST(Blanker, ClicksAreIgnoredWhileBlanked)
{
    FakeHost h;
    h.idle = 300;
    Blanker b(h, read_command_line("5"), ClockMode::Minutes, geometry());
    b.on_tick();
    ASSERT_TRUE(b.blanked());
    // Blanking has logged "cover"; without clearing it the check for an empty log could not pass.
    h.log.clear();
    b.on_left_double_click();
    b.on_right_double_click();
    b.on_next_mode();
    b.on_move(5, 5);
    EXPECT_TRUE(h.log.empty());
    EXPECT_EQ(b.mode(), ClockMode::Minutes);
    EXPECT_EQ(b.clock_rect(), geometry().window);
}

TEST(Blanker, DraggedPastTheLeftEdgeComesBackAtTheRight)
{
    FakeHost h;
    Blanker b(h, read_command_line("1"), ClockMode::Minutes, geometry());
    // With the 1-pixel border taken off, -40 becomes -41 and wraps to the free width 822, while
    // 300 becomes 299. The remembered place shows up only when waking puts the window back.
    b.on_move(-40, 300);
    h.idle = 60;
    b.on_tick();
    b.on_input(InputKind::Other);
    EXPECT_EQ(h.restored.x, geometry().free_width);
    EXPECT_EQ(h.restored.y, 299);
}

TEST(Blanker, DestroyWhileBlankedShowsThePointer)
{
    FakeHost h;
    h.idle = 60;
    Blanker b(h, read_command_line("1"), ClockMode::Minutes, geometry());
    b.on_tick();
    ASSERT_TRUE(b.blanked());
    // Destroying has to uncover the screen and stop the blank timer itself, since no input will
    // arrive afterwards to do it.
    b.on_destroy();
    EXPECT_FALSE(b.blanked());
    EXPECT_FALSE(h.covered);
    EXPECT_FALSE(h.timer_running);
}

} // namespace
