// winarrange: the grid of the worked 640-pixel screen, every style for 1 to 13 windows, which
// windows take part, and the application step.
#include "library/window_arrangement.h"
#include "platform/memory_desktop.h"
#include "tests/support/interpreter_fixture.h"

#include <gtest/gtest.h>

namespace {

using library::ArrangeStyle;
using platform::Rect;

// Arranging goes in steps, and the tests follow them: arrange_grid turns screen metrics into
// columns and rows, arrange_layout turns a style and a window count into rectangles, and
// winarrange gives those to the windows that take part, from the topmost down. The first two steps
// are checked on the screen built here. ArrangeRun loads a desktop from text, runs the script
// function and reads the windows back; its screen lines repeat these metrics, so the same expected
// numbers hold.
platform::ScreenMetrics worked_screen()
{
    platform::ScreenMetrics m;
    m.width = 640;
    m.height = 480;
    m.frame_x = 3;
    m.frame_y = 3;
    m.caption = 19;
    m.arrangement_bottom = 350;
    return m;
}

TEST(Arrange, GridOfTheWorkedExample)
{
    const library::ArrangeGrid g = library::arrange_grid(worked_screen());
    EXPECT_EQ(g.mx, 5);
    EXPECT_EQ(g.my, 5);
    // B lies 5 above the arrangement_bottom of 350, not above the screen height of 480, so the 130
    // pixels below stay free.
    const int got[] = {g.L, g.R, g.X2, g.X3, g.X33, g.T, g.B, g.Y2, g.Y4, g.Y43, g.Y3, g.Y33};
    const int want[] = {5, 635, 325, 213, 429, 5, 345, 175, 90, 263, 118, 231};
    for (std::size_t k = 0; k < std::size(want); ++k) EXPECT_EQ(got[k], want[k]) << k;
}

TEST(Arrange, StyleFromTheArgument)
{
    // An empty or unknown argument, such as "Tile", falls back to Stack. One letter is enough for
    // a style, as with "c", and a capital first letter makes no difference.
    struct Case {
        const char* arg;
        ArrangeStyle style;
    } cases[] = {
        {"", ArrangeStyle::Stack},      {"s", ArrangeStyle::Stack},   {"1", ArrangeStyle::Stack},
        {"x", ArrangeStyle::Stack},     {"arrange", ArrangeStyle::Arrange}, {"2", ArrangeStyle::Arrange},
        {"Tile", ArrangeStyle::Stack},  {"rows", ArrangeStyle::Rows}, {"3", ArrangeStyle::Rows},
        {"c", ArrangeStyle::Columns},   {"Columns", ArrangeStyle::Columns}, {"4", ArrangeStyle::Columns},
    };
    for (const Case& c : cases) EXPECT_EQ(library::arrange_style(c.arg), c.style) << c.arg;
}

TEST(Arrange, StackOfTheWorkedExample)
{
    const library::ArrangeGrid g = library::arrange_grid(worked_screen());
    const auto two = library::arrange_layout(ArrangeStyle::Stack, 2, g);
    ASSERT_EQ(two.size(), 2u);
    // The windows climb to the right: from the first to the second the top goes from 27 to 5 and
    // the right edge from 613 to 635, both steps of 22.
    EXPECT_EQ(two[0], (Rect{13, 27, 613, 345}));
    EXPECT_EQ(two[1], (Rect{37, 5, 635, 323}));
    const auto twelve = library::arrange_layout(ArrangeStyle::Stack, 12, g);
    ASSERT_EQ(twelve.size(), 12u);
    for (int i = 1; i < 12; ++i) {
        // With twelve windows the upward step shrinks to 15, so eleven steps take 165 of the 340
        // pixels between T and B, and the windows keep a common height.
        EXPECT_EQ(twelve[i - 1].top - twelve[i].top, 15) << i;     // Q
        EXPECT_EQ(twelve[i].right - twelve[i - 1].right, 22) << i; // P
        EXPECT_EQ(twelve[i].height(), twelve[0].height());
    }
    EXPECT_EQ(library::arrange_layout(ArrangeStyle::Stack, 1, g)[0], (Rect{13, 5, 635, 345}));
}

TEST(Arrange, TilingForOneToFourWindows)
{
    const library::ArrangeGrid g = library::arrange_grid(worked_screen());
    using V = std::vector<Rect>;
    const V whole{{5, 5, 635, 345}};
    // Tiles end 5 pixels before the next grid line: Y2 is 175, so the upper window ends at 170.
    // The same gap separates columns, 325 - 5 = 320.
    const V rows2{{5, 5, 635, 170}, {5, 175, 635, 345}};
    const V cols2{{5, 5, 320, 345}, {325, 5, 635, 345}};
    const V rows3{{5, 5, 635, 113}, {5, 118, 635, 226}, {5, 231, 635, 345}};
    const V cols3{{5, 5, 208, 345}, {213, 5, 424, 345}, {429, 5, 635, 345}};
    // Four windows go row by row, left then right; from five on the order changes to column by
    // column. Columns uses this grid too, so it does not give four columns.
    const V grid{{5, 5, 320, 170}, {325, 5, 635, 170}, {5, 175, 320, 345}, {325, 175, 635, 345}};
    const V rows4{{5, 5, 635, 85}, {5, 90, 635, 170}, {5, 175, 635, 258}, {5, 263, 635, 345}};
    struct Case {
        ArrangeStyle style;
        int n;
        const V& want;
    } cases[] = {
        {ArrangeStyle::Arrange, 1, whole}, {ArrangeStyle::Rows, 1, whole},    {ArrangeStyle::Columns, 1, whole},
        {ArrangeStyle::Arrange, 2, rows2}, {ArrangeStyle::Rows, 2, rows2},    {ArrangeStyle::Columns, 2, cols2},
        {ArrangeStyle::Arrange, 3, rows3}, {ArrangeStyle::Rows, 3, rows3},    {ArrangeStyle::Columns, 3, cols3},
        {ArrangeStyle::Arrange, 4, grid},  {ArrangeStyle::Rows, 4, rows4},    {ArrangeStyle::Columns, 4, grid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(library::arrange_layout(c.style, c.n, g), c.want) << int(c.style) << " " << c.n;
}

TEST(Arrange, FiveToTwelveWindowsFillColumnsTopToBottom)
{
    const library::ArrangeGrid g = library::arrange_grid(worked_screen());
    // Windows per column, left to right.
    const std::vector<std::vector<int>> per_column = {{2, 3}, {3, 3}, {3, 4}, {4, 4},
                                                      {3, 3, 3}, {3, 3, 4}, {3, 4, 4}, {4, 4, 4}};
    // per_column starts at five windows, hence n - 5. Two columns serve up to 8 windows and three
    // from 9 on; when the windows do not divide evenly, the columns on the right take one more, as
    // in 7 = 3 + 4.
    for (int n = 5; n <= 12; ++n) {
        const auto rows = library::arrange_layout(ArrangeStyle::Rows, n, g);
        EXPECT_EQ(library::arrange_layout(ArrangeStyle::Arrange, n, g), rows) << n;
        EXPECT_EQ(library::arrange_layout(ArrangeStyle::Columns, n, g), rows) << n;
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
        std::vector<int> counts;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == 0 || rows[i].left != rows[i - 1].left) counts.push_back(0);
            ++counts.back();
            if (i > 0 && rows[i].left == rows[i - 1].left) EXPECT_GT(rows[i].top, rows[i - 1].top);
        }
        EXPECT_EQ(counts, per_column[static_cast<std::size_t>(n - 5)]) << n;
    }
    // Seven windows: the left column split at Y3 and Y33, the right one at Y4, Y2 and Y43.
    const auto seven = library::arrange_layout(ArrangeStyle::Arrange, 7, g);
    EXPECT_EQ(seven[0], (Rect{5, 5, 320, 113}));
    EXPECT_EQ(seven[2], (Rect{5, 231, 320, 345}));
    EXPECT_EQ(seven[3], (Rect{325, 5, 635, 85}));
    EXPECT_EQ(seven[6], (Rect{325, 263, 635, 345}));
    const auto nine = library::arrange_layout(ArrangeStyle::Arrange, 9, g);
    EXPECT_EQ(nine[8], (Rect{429, 231, 635, 345}));
}

TEST(Arrange, WideScreensAreArrangedAs1280PixelsWide)
{
    platform::ScreenMetrics m = worked_screen();
    m.width = 1920;
    // The width is capped before the margin of 5 comes off, so R is 1275 and the rest of the
    // screen stays empty.
    EXPECT_EQ(library::arrange_grid(m).R, 1280 - 5);
}

struct ArrangeRun : ::testing::Test, testing_support::InterpreterFixture {
    // ASSERT_TRUE needs a void function, and a failure leaves only load; the calling test goes on.
    void load(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(platform::load_desktop_file(text, mem.desktop, error)) << error;
    }
    std::vector<platform::WindowInfo> all() { return mem.desktop.windows(platform::field::All); }
};

TEST_F(ArrangeRun, OnlyVisibleSizableOrdinaryWindowsTakePart)
{
    // The windows from Hidden to Fixed fail one condition apiece: not visible, minimized, popup,
    // not sizable. Being maximized or the main window is no bar.
    load(R"(screen 640 480 frame=3,3 caption=19 bottom=350
window "A" visible sizable rect=1,1,50,50
window "Hidden" sizable rect=1,1,50,50
window "Icon" visible sizable minimized rect=1,1,50,50
window "Popup" visible sizable popup rect=1,1,50,50
window "Fixed" visible rect=1,1,50,50
window "Zoomed" visible sizable maximized rect=1,1,50,50
window "Main" visible sizable main rect=1,1,50,50
)");
    ASSERT_TRUE(run("winarrange(@rows)"));
    for (const auto& w : all()) {
        if (w.title == "A" || w.title == "Zoomed" || w.title == "Main") {
            EXPECT_FALSE(w.style & platform::ws::Maximize) << w.title;
            EXPECT_EQ(w.rect.left, 5) << w.title;
        } else {
            EXPECT_EQ(w.rect, (Rect{1, 1, 50, 50})) << w.title; // left alone
        }
    }
    // The zoomed window was restored (and so came to the top) before the list was made.
    const auto list = all();
    EXPECT_EQ(list[0].title, "Zoomed");
    EXPECT_EQ(list[0].rect, (Rect{5, 5, 635, 113}));
    EXPECT_EQ(mem.desktop.active_window(), list[0].id);
    EXPECT_EQ(mem.dialogs.beeps(), 0);
}

TEST_F(ArrangeRun, ThirteenWindowsArrangeTheTwelveTopmost)
{
    std::string text = "screen 640 480 frame=3,3 caption=19 bottom=350\n";
    // The text lists windows topmost first. Unless W13 were restored before the twelve are chosen,
    // it would be the one beyond the limit.
    for (int k = 1; k <= 13; ++k)
        text += "window \"W" + std::to_string(k) + "\" visible sizable" + (k == 13 ? " maximized" : "") + " rect=1,1,50,50\n";
    text += "window \"Main\" visible main\n"; // fixed size: not arranged
    load(text);
    ASSERT_TRUE(run("winarrange('c')"));
    const auto list = all();
    // W13 was restored first, so it is topmost now and takes part; W12 is the one left out.
    const library::ArrangeGrid g = library::arrange_grid(mem.desktop.metrics());
    const auto want = library::arrange_layout(ArrangeStyle::Columns, 12, g);
    EXPECT_EQ(list[0].title, "W13");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)].rect, want[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(list[12].title, "W12");
    EXPECT_EQ(list[12].rect, (Rect{1, 1, 50, 50}));
}

TEST_F(ArrangeRun, ADesktopThatCannotPlaceWarnsAndChangesNothing)
{
    load(R"(screen 640 480 frame=3,3 caption=19 bottom=350
window "A" visible sizable rect=1,1,50,50
window "Zoomed" visible sizable maximized rect=0,0,640,480
)");
    mem.desktop.set_unable(platform::Ability::Place);
    script::Value v;
    EXPECT_EQ(eval("winarrange(@tile)", v), err::WinArrangeCannotPlace);
    const auto list = all();
    EXPECT_EQ(list[0].rect, (Rect{1, 1, 50, 50}));
    EXPECT_TRUE(list[1].style & platform::ws::Maximize); // not even restored
    EXPECT_EQ(mem.dialogs.beeps(), 0);
}

TEST_F(ArrangeRun, NoQualifyingWindowBeeps)
{
    load("window \"Fixed\" visible main\nwindow \"Icon\" visible sizable minimized\n");
    ASSERT_TRUE(run("winarrange('')"));
    EXPECT_EQ(mem.dialogs.beeps(), 1);
    // The main window has no rect in the text, so it was loaded with 0,0,200,100, and finding that
    // unchanged shows that nothing was moved. The script call itself still succeeds.
    EXPECT_EQ(mem.desktop.window(mem.desktop.main_window(), platform::field::Rect)->rect, (Rect{0, 0, 200, 100}));
}

} // namespace
