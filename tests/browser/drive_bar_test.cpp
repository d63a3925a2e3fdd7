// The drive bar model: child layout, the pictures through a recording canvas, arrows and the
// sliding window, dragging over the drives, the drive change and the drive keys.
#include "browser/drive_bar.h"
#include "browser/recording_canvas.h"
#include "platform/memory_dialogs.h"
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

using namespace browser;
namespace df = platform::drive_flag;

namespace browser {
// Has to stand in the namespace of Rect: gtest finds it by argument-dependent lookup and then
// prints a failed comparison as text instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* os) { *os << rect_text(r); }
} // namespace browser

namespace {

constexpr int Cw = 8;
constexpr int H = 16;
constexpr std::uint8_t Fixed = df::Present | df::Shown;

// The bar works on the listing, file system and dialogs of the fixture and writes the new path
// into the listing. It is declared after them, so it is destroyed first. A test calls drives() and
// then lay_out() before it uses the bar, since drives() creates it.
struct DriveBarFixture : ::testing::Test {
    platform::MemoryFileSystem fs;
    platform::MemoryDialogs dialogs;
    Listing listing;
    TextMetrics metrics{Cw, H, 0};
    std::unique_ptr<DriveBar> bar;
    int refreshes = 0;
    int path_repaints = 0;

    // Drives as letter and flags; the first one listed that is fixed becomes current.
    void drives(std::initializer_list<std::pair<char, std::uint8_t>> list, DisplayTraits display = {})
    {
        for (const auto& [letter, flags] : list) fs.add_drive(letter, flags);
        for (const auto& [letter, flags] : list) {
            // Removable drives are passed over, so A, C and D start on C even though A is listed
            // first.
            if (!(flags & df::Removable)) {
                fs.select_drive(letter);
                break;
            }
        }
        // lay_out() measures this path, so it has to be set before the first layout.
        listing.current_path = current_drive_and_directory(fs);
        bar = std::make_unique<DriveBar>(listing, fs, dialogs, metrics, display);
        bar->on_refresh_request = [this] { ++refreshes; };
        bar->on_path_changed = [this] { ++path_repaints; };
    }
    // Gives the drive a free space to report. Tests that expect a change of drive to succeed call
    // this first; a drive left without it acts as one with no diskette in it.
    void with_medium(char letter) { fs.set_free_space(letter, platform::FreeSpace{100, 8, 512}); }
    // Takes the width in characters: 45 gives a window of 360 pixels. The layout is applied to the
    // bar and also returned, for tests that check it.
    ChildLayout lay_out(int width_chars)
    {
        const ChildLayout layout = layout_children(width_chars * Cw, 400, bar->drive_count(),
                                                   listing.current_path.size(), metrics);
        bar->apply_layout(layout);
        return layout;
    }
    std::vector<std::string> paint()
    {
        RecordingCanvas canvas;
        bar->paint(canvas);
        // Drops the pending rectangles, so a later check of invalidations() sees just what
        // happened after this painting. The painting also sets the picture that later selections
        // are compared with.
        bar->invalidations().take();
        return canvas.ops();
    }
    // The drive letters in the order drawn, without the two scroll arrows. It paints to get them,
    // so it clears the invalidations as paint() does.
    std::vector<std::string> letters()
    {
        std::vector<std::string> out;
        for (const std::string& op : paint())
            if (op.starts_with("text ") && op.find("\"<<\"") == std::string::npos &&
                op.find("\">>\"") == std::string::npos)
                out.push_back(op);
        return out;
    }
};

// Window width and path length are in characters, the rectangles in pixels as left, top, right and
// bottom.
struct LayoutCase {
    const char* name;
    int drives;
    int width_chars;
    std::size_t path_length;
    bool fit;
    int visible;
    bool beside;
    Rect bar, path, list;
};

TEST(ChildLayout, BarWidthAndPathPlacement)
{
    const TextMetrics m{Cw, H, 0};
    // n drives need 6n + 1 characters: 3 need 19, or 152 pixels. The path goes beside the bar if
    // its length and 2 more characters still fit: 19 + 3 + 2 = 24 does, 23 does not. Beside the
    // bar the path rectangle keeps the full window width, so it ends at 152 + 192 = 344 in a
    // window of 192. When the drives do not fit, 4 characters go to the arrows: (45 - 4) / 6 shows
    // 6 drives, and (9 - 4) / 6 shows none.
    const LayoutCase cases[] = {
        // 3 drives: 19 character widths.
        {"beside", 3, 40, 3, true, 3, true, {0, 0, 152, 24}, {152, 0, 472, 24}, {0, 24, 320, 300}},
        {"exactly room beside", 3, 24, 3, true, 3, true, {0, 0, 152, 24}, {152, 0, 344, 24}, {0, 24, 192, 300}},
        {"below", 3, 23, 3, true, 3, false, {0, 0, 184, 24}, {0, 24, 184, 40}, {0, 40, 184, 300}},
        {"all fit exactly", 3, 19, 3, true, 3, false, {0, 0, 152, 24}, {0, 24, 152, 40}, {0, 40, 152, 300}},
        // 10 drives: 61 character widths, so a 45-character window shows 6 with arrows.
        {"scroll mode", 10, 45, 3, false, 6, false, {0, 0, 360, 24}, {0, 24, 360, 40}, {0, 40, 360, 300}},
        {"too narrow for a drive", 10, 9, 3, false, 0, false, {0, 0, 72, 24}, {0, 24, 72, 40}, {0, 40, 72, 300}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildLayout l = layout_children(c.width_chars * Cw, 300, c.drives, c.path_length, m);
        EXPECT_EQ(l.all_drives_fit, c.fit);
        EXPECT_EQ(l.visible_drives, c.visible);
        EXPECT_EQ(l.path_beside_bar, c.beside);
        EXPECT_EQ(l.drive_bar, c.bar);
        EXPECT_EQ(l.path_line, c.path);
        EXPECT_EQ(l.file_list, c.list);
    }
}

TEST_F(DriveBarFixture, ThreeDrivePictures)
{
    // One diskette drive, a hard disk and a network drive.
    drives({{'A', Fixed | df::Removable}, {'C', Fixed}, {'F', Fixed | df::Remote}});
    EXPECT_EQ(bar->drive_count(), 3);
    // 80 characters leave room for all three drives, so the slots start at 8, 56 and 104.
    lay_out(80);
    EXPECT_EQ(bar->bar_rect(), (Rect{0, 0, 19 * Cw, 24}));
    // The whole list is compared, so order counts and an extra operation fails the test. For the
    // selected drive the inversion comes after the letter and before the body: the letter is
    // inverted, while the picture drawn on top keeps its own colours. The inversion covers 40 of
    // the 48 pixels of the slot.
    EXPECT_EQ(paint(), (std::vector<std::string>{
                           // A at x = cw: a slot
                           "text 10,4 opaque \"A\"",
                           "rect 20,4-44,20 solid:windowtext fill:grey",
                           "rect 21,5-23,19 solid:white fill:white",
                           "rect 21,5-43,8 solid:white fill:white",
                           "rect 23,16-43,19 solid:black fill:black",
                           "rect 41,7-43,19 solid:black fill:black",
                           "rect 28,10-36,13 solid:black fill:black",
                           "rect 24,11-40,12 solid:black fill:black",
                           // C at x = 7cw, selected: inverted, body outlined in the window colour, a light
                           "text 58,4 opaque \"C\"",
                           "invert 56,1-96,24",
                           "rect 68,4-92,20 solid:window fill:grey",
                           "rect 69,5-71,19 solid:white fill:white",
                           "rect 69,5-91,8 solid:white fill:white",
                           "rect 71,16-91,19 solid:black fill:black",
                           "rect 89,7-91,19 solid:black fill:black",
                           "rect 80,13-88,16 solid:black fill:black",
                           // F at x = 13cw: plain body
                           "text 106,4 opaque \"F\"",
                           "rect 116,4-140,20 solid:windowtext fill:grey",
                           "rect 117,5-119,19 solid:white fill:white",
                           "rect 117,5-139,8 solid:white fill:white",
                           "rect 119,16-139,19 solid:black fill:black",
                           "rect 137,7-139,19 solid:black fill:black",
                       }));
}

TEST_F(DriveBarFixture, SixteenColoursAndWindows2)
{
    drives({{'C', Fixed}}, DisplayTraits{16, 2});
    lay_out(80);
    // With these display traits the body is filled white and the four edge rectangles are not
    // drawn. What remains is the letter, the inversion, the body and the light.
    EXPECT_EQ(paint(), (std::vector<std::string>{"text 10,4 opaque \"C\"", "invert 8,1-48,24",
                                                 "rect 20,4-44,20 solid:window fill:white",
                                                 "rect 32,13-40,16 solid:black fill:black"}));
}

TEST_F(DriveBarFixture, TenDrivesScrollWithArrows)
{
    drives({{'C', Fixed}, {'D', Fixed}, {'E', Fixed}, {'F', Fixed}, {'G', Fixed}, {'H', Fixed}, {'I', Fixed},
            {'J', Fixed}, {'K', Fixed}, {'L', Fixed}});
    // Ten drives need 61 characters. With 45 the bar shows (45 - 4) / 6 = 6 of them between the
    // arrows.
    const ChildLayout layout = lay_out(45);
    ASSERT_FALSE(layout.all_drives_fit);
    const auto ops = paint();
    // The arrows are painted before the drives. The right one starts 3 characters before the edge:
    // 360 - 24 = 336.
    EXPECT_EQ(ops[0], "text 8,4 opaque \"<<\"");
    EXPECT_EQ(ops[1], "text 336,4 opaque \">>\"");
    // G = (360 - 192 - 40) / 7 = 18: pictures at 34, 84, 134, ...
    EXPECT_EQ(letters(), (std::vector<std::string>{"text 36,4 opaque \"C\"", "text 86,4 opaque \"D\"",
                                                   "text 136,4 opaque \"E\"", "text 186,4 opaque \"F\"",
                                                   "text 236,4 opaque \"G\"", "text 286,4 opaque \"H\""}));
    // ">>" stops when the last drive is in view.
    for (int press = 1; press <= 6; ++press) {
        // 340 lies on the right arrow. The window moves by one drive on each press and stops at 10
        // - 6 = 4, so presses 5 and 6 leave it there.
        bar->mouse(MouseEvent::LeftDown, 340, 10);
        bar->mouse(MouseEvent::LeftUp, 340, 10);
        EXPECT_EQ(bar->first_visible_drive(), std::min(press, 4));
        // The full bar is invalidated after each of the six presses, also the two that no longer
        // move the window.
        EXPECT_EQ(bar->invalidations().take(), std::vector<Rect>{bar->bar_rect()});
    }
    EXPECT_EQ(letters().back(), "text 286,4 opaque \"L\"");
    // Scrolling changes what is in view but not the drive, so no directory is read.
    EXPECT_EQ(refreshes, 0);
    // 23 is still on the left arrow. The press alone scrolls back to 3 and starts no drag.
    bar->mouse(MouseEvent::LeftDown, 23, 10);
    EXPECT_EQ(bar->first_visible_drive(), 3);
    EXPECT_FALSE(bar->dragging());

    // A press on the third visible slot (from F) drags there.
    with_medium('H');
    // The third picture starts at 34 + 2 * 50 = 134. With C, D and E scrolled off, the slots begin
    // at F, so this one is H.
    bar->mouse(MouseEvent::LeftDown, 144, 10);
    EXPECT_TRUE(bar->dragging());
    // Drives are numbered from A as 0, so H is 7. The press only selects; the path changes on the
    // release.
    EXPECT_EQ(bar->selected_drive(), 'H' - 'A');
    bar->mouse(MouseEvent::LeftUp, 144, 10);
    EXPECT_EQ(listing.current_path, "H:\\");
    EXPECT_EQ(refreshes, 1);
}

// Where the button goes down and up, in pixels of the bar, and the path expected after the
// release.
struct DragCase {
    const char* name;
    int press_x, press_y, release_x, release_y;
    const char* path;
};

TEST_F(DriveBarFixture, PressAndReleaseChangeDrive)
{
    // C at x = 8, D at 56, E at 104; each slot 48 pixels.
    const DragCase cases[] = {
        {"press on D, release on E", 60, 10, 110, 10, "E:\\"},
        {"press and release on D", 60, 10, 70, 20, "D:\\"},
        {"release below the strip", 60, 10, 110, 2 * H, "C:\\"},
        {"release above the strip", 60, 10, 110, 0, "C:\\"},
        {"release past the last drive", 60, 10, 160, 10, "C:\\"},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file system, listing and bar, so a drive changed by one does not
        // become the start of the next.
        platform::MemoryFileSystem fresh;
        for (char letter : {'C', 'D', 'E'}) {
            fresh.add_drive(letter, Fixed);
            fresh.set_free_space(letter, platform::FreeSpace{1, 1, 512});
        }
        Listing l;
        l.current_path = "C:\\";
        DriveBar b{l, fresh, dialogs, metrics};
        int refreshed = 0;
        b.on_refresh_request = [&] { ++refreshed; };
        b.apply_layout(layout_children(80 * Cw, 400, 3, 3, metrics));
        RecordingCanvas canvas;
        // The bar compares the selection with what it last painted. Painting C first and dropping
        // the leftover rectangles makes the single one below the work of the press.
        b.paint(canvas);
        b.invalidations().take();
        b.mouse(MouseEvent::LeftDown, c.press_x, c.press_y);
        EXPECT_EQ(b.selected_drive(), 3);
        EXPECT_EQ(b.invalidations().take().size(), 1u); // D now differs from the painted C
        b.mouse(MouseEvent::Move, c.release_x, c.release_y);
        b.mouse(MouseEvent::LeftUp, c.release_x, c.release_y);
        EXPECT_FALSE(b.dragging());
        EXPECT_EQ(l.current_path, c.path);
        EXPECT_EQ(b.selected_drive(), c.path[0] - 'A');
        // Every release re-reads a directory, the current one included.
        EXPECT_EQ(refreshed, 1);
    }
}

TEST_F(DriveBarFixture, TrackingRepaintsOnlyWhenTheSelectionMoves)
{
    drives({{'C', Fixed}, {'D', Fixed}, {'E', Fixed}});
    lay_out(80);
    // Puts C on screen as selected; the checks below depend on this starting picture.
    paint();
    bar->mouse(MouseEvent::LeftDown, 10, 10); // on C: nothing new to show
    EXPECT_FALSE(bar->invalidations().any());
    bar->mouse(MouseEvent::Move, 60, 10);
    EXPECT_TRUE(bar->invalidations().any());
    // Makes D the painted drive. Without this the next move, still on D, would be compared with
    // the old picture of C.
    paint();
    bar->mouse(MouseEvent::Move, 70, 12); // still D
    EXPECT_FALSE(bar->invalidations().any());
    // y = 40 is below the 24 pixels of the strip. The drag goes on, but the selection falls back
    // to the drive of the current path, C or 2.
    bar->mouse(MouseEvent::Move, 70, 40); // off the strip: back to C
    EXPECT_EQ(bar->selected_drive(), 2);
    EXPECT_TRUE(bar->invalidations().any());
}

TEST_F(DriveBarFixture, DriveKeys)
{
    drives({{'A', Fixed | df::Removable}, {'C', Fixed}, {'D', Fixed}});
    with_medium('C');
    with_medium('D');
    lay_out(80);
    paint();

    bar->drive_key('Q' - 'A');
    // An assertion that ends the test, because the next lines read the first dialog and need it to
    // exist.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Disk Drive does not exist");
    EXPECT_EQ(dialogs.shown()[0].caption, "NewLark");
    EXPECT_EQ(refreshes, 0);

    // No diskette in A: everything stays, without a message.
    bar->drive_key(0);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(listing.current_path, "C:\\");
    EXPECT_EQ(bar->selected_drive(), 2);
    EXPECT_EQ(refreshes, 0);
    // The failed change must not leave the file system on A.
    EXPECT_EQ(fs.current_drive(), 'C');

    ASSERT_TRUE(fs.add_directory("D:\\WORK"));
    // D gets a current directory of its own, so the key has to bring up D:\WORK and not the root.
    ASSERT_TRUE(fs.change_directory({'D', "\\WORK"}));
    bar->invalidations().take();
    bar->drive_key(3);
    EXPECT_EQ(fs.current_drive(), 'D');
    EXPECT_EQ(listing.current_path, "D:\\WORK");
    EXPECT_EQ(bar->selected_drive(), 3);
    EXPECT_EQ(refreshes, 1);
    // One change of drive asks once for a new listing and once for the path line to be painted
    // again.
    EXPECT_EQ(path_repaints, 1);
    EXPECT_EQ(bar->invalidations().take(), std::vector<Rect>{bar->bar_rect()});
}

} // namespace

// A drive changed elsewhere (a run, a directory exchange): the bar highlights the path's drive.
TEST_F(DriveBarFixture, SelectionFollowsADriveChangeMadeElsewhere)
{
    drives({{'C', Fixed}, {'D', Fixed}});
    lay_out(80);
    paint();
    ASSERT_EQ(bar->selected_drive(), 2);
    // This changes the drive in the file system only. The bar moves its highlight when
    // follow_path() is called, after the new path is in the listing.
    fs.select_drive('D');
    listing.current_path = current_drive_and_directory(fs);
    bar->follow_path();
    EXPECT_EQ(bar->selected_drive(), 3);
    EXPECT_TRUE(bar->invalidations().any());
    paint();
    // The same drive again repaints nothing.
    bar->follow_path();
    EXPECT_FALSE(bar->invalidations().any());
}

// Before the font is measured (a width or height of 0) nothing is laid out or hit.
TEST(ZeroCharacterWidth, ModelsRefuseIt)
{
    const TextMetrics zero{0, 0, 0};
    const ChildLayout layout = layout_children(640, 480, 3, 3, zero);
    EXPECT_TRUE(layout.drive_bar.empty());
    EXPECT_TRUE(layout.file_list.empty());

    platform::MemoryFileSystem fs;
    platform::MemoryDialogs dialogs;
    fs.add_drive('C', Fixed);
    fs.select_drive('C');
    Listing listing;
    listing.current_path = current_drive_and_directory(fs);
    DriveBar bar(listing, fs, dialogs, zero);
    bar.apply_layout(layout);
    // With a measured font this point would be in the first slot, and the press would start a
    // drag.
    for (MouseEvent e : {MouseEvent::LeftDown, MouseEvent::Move, MouseEvent::LeftUp}) bar.mouse(e, 10, 5);
    EXPECT_FALSE(bar.dragging());
}

// A bar one pixel wide has no slots: pressing and moving over it hits no drive.
TEST_F(DriveBarFixture, OnePixelBarHasNoSlots)
{
    drives({{'C', Fixed}, {'D', Fixed}, {'E', Fixed}});
    // Widths of 1, 8 and 16 pixels are all less than the 4 characters set aside for the arrows, so
    // the number of visible slots must come out as none and not negative.
    for (int width : {1, Cw, 2 * Cw}) {
        const ChildLayout layout = layout_children(width, 400, bar->drive_count(), 3, metrics);
        bar->apply_layout(layout);
        // The press lands at 24, 28 or 32, to the right of the bar's edge in each case; the move
        // then goes back to its left end.
        bar->mouse(MouseEvent::LeftDown, width / 2 + 3 * Cw, 4);
        bar->mouse(MouseEvent::Move, 0, 4);
        EXPECT_EQ(bar->selected_drive(), 2) << width;
        bar->mouse(MouseEvent::LeftUp, 0, 4);
        EXPECT_GE(bar->first_visible_drive(), 0);
        // Nothing is compared here; painting a bar without slots just has to get through.
        paint();
    }
}

// Resizing keeps the first visible drive in range: a wider bar shows the last drives without
// empty slots, and all drives fitting starts from the first.
TEST_F(DriveBarFixture, ResizeKeepsTheFirstVisibleDriveInRange)
{
    drives({{'C', Fixed}, {'D', Fixed}, {'E', Fixed}, {'F', Fixed}, {'G', Fixed}, {'H', Fixed}, {'I', Fixed},
            {'J', Fixed}, {'K', Fixed}, {'L', Fixed}});
    lay_out(30); // (30 - 4) / 6 = 4 visible
    // The right arrow starts at 240 - 24 = 216, so 236 hits it. Each press scrolls without a
    // release in between, and ten are more than the 10 - 4 = 6 steps there are.
    for (int press = 0; press < 10; ++press) bar->mouse(MouseEvent::LeftDown, 30 * Cw - 4, 10);
    ASSERT_EQ(bar->first_visible_drive(), 6);
    lay_out(45); // 6 visible: at most 4 scrolled off
    EXPECT_EQ(bar->first_visible_drive(), 4);
    EXPECT_EQ(letters().back(), "text 286,4 opaque \"L\"");
    // 80 characters are more than the 61 that ten drives need, so the arrows go and nothing is
    // scrolled off.
    lay_out(80); // all fit
    EXPECT_TRUE(bar->all_drives_fit());
    EXPECT_EQ(bar->first_visible_drive(), 0);
}
