// The path line model over real directories: the candidate path under the pointer, its
// inversion while dragging, and the release that changes directory and refreshes.
#include "browser/browser.h"
#include "browser/path_line.h"
#include "browser/recording_canvas.h"
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

using namespace browser;

namespace {

constexpr int Cw = 8;
constexpr int H = 16;

struct PathLineFixture : ::testing::Test {
    testing_support::HostFilesFixture f;
    TextMetrics metrics{Cw, H, 0};
    // Members initialise in declaration order, so this must stay below f and metrics, which its
    // initialiser uses.
    PathLine line{f.listing, *f.file_system, metrics};
    int refreshes = 0;

    PathLineFixture()
    {
        f.write("c/DOS/UTIL/x", "");
        // The request is only counted, so a new path seen after a release was set by the path line
        // itself, not by a refresh.
        line.on_refresh_request = [this] { ++refreshes; };
        line.set_placement(PathPlacement::BesideBar, 400, 24);
    }
    // Moves the file system and copies the result into the listing by hand, because no refresh
    // runs here to bring the two into step.
    void go_to(const std::string& dir)
    {
        ASSERT_TRUE(f.file_system->change_directory({'C', dir}));
        f.listing.current_path = current_drive_and_directory(*f.file_system);
    }
    // The pointer over character k of the path (the text starts one character in).
    static int over(int k) { return (k + 1) * Cw + 3; }
};

struct PressCase {
    const char* name;
    int x, y;
    const char* candidate;
};

TEST_F(PathLineFixture, PressesOnCDosUtil)
{
    // over(k) falls inside cell k: over(3) is 4 * 8 + 3 = 35, and the D covers 32 to 39. A
    // directory's letters and the backslash after it choose that directory, the colon and first
    // backslash choose the root, and the drive letter gives the whole path. Outside the text, or
    // outside rows 1 to 31, the candidate is also the whole path, which means no change.
    const PressCase cases[] = {
        {"C", over(0), 5, "C:\\DOS\\UTIL"},
        {":", over(1), 5, "C:\\"},
        {"first \\", over(2), 5, "C:\\"},
        {"D", over(3), 5, "C:\\DOS"},
        {"S", over(5), 5, "C:\\DOS"},
        {"\\ after DOS", over(6), 5, "C:\\DOS"},
        {"U", over(7), 5, "C:\\DOS\\UTIL"},
        {"L", over(10), 5, "C:\\DOS\\UTIL"},
        {"just past the end", over(11), 5, "C:\\DOS\\UTIL"},
        {"before the text", 3, 5, "C:\\DOS\\UTIL"},
        {"top pixel row", over(4), 0, "C:\\DOS\\UTIL"},
        {"two lines down", over(4), 2 * H, "C:\\DOS\\UTIL"},
        {"just inside", over(4), 2 * H - 1, "C:\\DOS"},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous release may have moved to a shorter path, so each case starts again from
        // the full one with a zero count.
        go_to("\\DOS\\UTIL");
        refreshes = 0;
        line.mouse(MouseEvent::LeftDown, c.x, c.y);
        EXPECT_TRUE(line.dragging());
        EXPECT_EQ(line.candidate(), c.candidate);
        line.mouse(MouseEvent::LeftUp, c.x, c.y);
        EXPECT_FALSE(line.dragging());
        // The release always refreshes; it changes directory only to a shorter candidate.
        EXPECT_EQ(f.listing.current_path, c.candidate);
        EXPECT_EQ(current_drive_and_directory(*f.file_system), c.candidate);
        EXPECT_EQ(refreshes, 1);
    }
}

// Hit tests and the inversion count display columns: in C:\中文\Über (the wide characters
// on columns 3-4 and 5-6, "\" on 7, Ü on 8) every column of a name selects that name.
TEST_F(PathLineFixture, PressesCountDisplayColumns)
{
    const std::string wide = "\xE4\xB8\xAD\xE6\x96\x87";
    const std::string uber = "\xC3\x9C" "ber";
    f.write("c/" + wide + "/" + uber + "/x", "");
    const std::string whole = "C:\\" + wide + "\\" + uber;
    // A candidate of nullptr: the whole path stays.
    const PressCase cases[] = {
        {"first wide character, first column", over(3), 5, "wide"},
        {"first wide character, second column", over(4), 5, "wide"},
        {"second wide character", over(6), 5, "wide"},
        {"\\ after it", over(7), 5, "wide"},
        {"U-umlaut", over(8), 5, nullptr},
        {"r", over(10), 5, nullptr},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        go_to("\\" + wide + "\\" + uber);
        line.mouse(MouseEvent::LeftDown, c.x, c.y);
        EXPECT_EQ(line.candidate(), c.candidate ? "C:\\" + wide : whole);
        RecordingCanvas canvas;
        line.paint(canvas);
        // The inversion ends after the candidate's last column.
        EXPECT_EQ(canvas.ops().back(), c.candidate ? "invert 24,4-64,21" : "invert 24,4-104,21");
        line.mouse(MouseEvent::LeftUp, c.x, c.y);
    }
}

TEST_F(PathLineFixture, PaintInvertsTheCandidateWhileDragging)
{
    go_to("\\DOS\\UTIL");
    RecordingCanvas canvas;
    line.paint(canvas);
    EXPECT_EQ(canvas.ops(), std::vector<std::string>{"text 8,4 opaque \"C:\\DOS\\UTIL\""});
    line.invalidations().take();
    line.mouse(MouseEvent::LeftDown, over(4), 5);
    EXPECT_EQ(line.invalidations().take().size(), 1u);
    canvas.clear();
    line.paint(canvas);
    // The text starts at 8, so the inversion runs from the first backslash, 8 + 2 * 8 = 24, to the
    // end of the six characters of C:\DOS, 8 + 6 * 8 = 56. The bottom edge, 21, is one past the
    // text's 4 + 16 = 20.
    EXPECT_EQ(canvas.ops(), (std::vector<std::string>{"text 8,4 opaque \"C:\\DOS\\UTIL\"", "invert 24,4-56,21"}));

    // Dragging on to UTIL: the inversion grows to the whole path, and the release does nothing.
    line.mouse(MouseEvent::Move, over(8), 5);
    EXPECT_EQ(line.invalidations().take().size(), 1u);
    canvas.clear();
    line.paint(canvas);
    EXPECT_EQ(canvas.ops().back(), "invert 24,4-96,21");
    line.mouse(MouseEvent::LeftUp, over(8), 5);
    EXPECT_EQ(f.listing.current_path, "C:\\DOS\\UTIL");
    canvas.clear();
    line.paint(canvas);
    EXPECT_EQ(canvas.ops().size(), 1u);

    line.set_placement(PathPlacement::BelowBar, 400, 16);
    canvas.clear();
    line.paint(canvas);
    EXPECT_EQ(canvas.ops(), std::vector<std::string>{"text 8,0 opaque \"C:\\DOS\\UTIL\""});
}

TEST_F(PathLineFixture, DraggingOffTheLineKeepsTheDirectory)
{
    go_to("\\DOS\\UTIL");
    line.mouse(MouseEvent::LeftDown, over(4), 5);
    // y = 32 is the first row outside, so the candidate goes back from C:\DOS to the whole path;
    // the release still asks for a refresh.
    line.mouse(MouseEvent::Move, over(4), 2 * H);
    line.mouse(MouseEvent::LeftUp, over(4), 2 * H);
    EXPECT_EQ(f.listing.current_path, "C:\\DOS\\UTIL");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PathLineFixture, DoubleClickActsAsOneClick)
{
    go_to("\\DOS\\UTIL");
    line.mouse(MouseEvent::LeftDown, over(4), 5);
    line.mouse(MouseEvent::LeftUp, over(4), 5);
    // The second press arrives as a double click. Had it begun a drag, its release over the colon
    // would have moved to the root and counted a second refresh.
    line.mouse(MouseEvent::LeftDoubleClick, over(1), 5);
    line.mouse(MouseEvent::LeftUp, over(1), 5);
    EXPECT_EQ(f.listing.current_path, "C:\\DOS");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PathLineFixture, RootGivesTheRootEverywhere)
{
    go_to("\\");
    // k = -1 is x = 3, left of the text; 0 to 2 are the three characters of the root path, and 3
    // and 4 lie past its end.
    for (int k = -1; k <= 4; ++k) {
        line.mouse(MouseEvent::LeftDown, over(k), 5);
        EXPECT_EQ(line.candidate(), "C:\\") << k;
        line.mouse(MouseEvent::LeftUp, over(k), 5);
    }
    EXPECT_EQ(f.listing.current_path, "C:\\");
}

// The three children wired together: a drive key from the list, the path line, Backspace.
TEST(BrowserWiring, DriveKeyPathLineAndBackspaceEndInRefreshes)
{
    testing_support::HostFilesFixture f;
    f.write("c/DOS/UTIL/TOOL.EXE", "");
    f.write("d/DATA.TXT", "");
    RecordingLauncher launcher;
    TextMetrics metrics{Cw, H, 0};
    script::IntlSettings intl;
    Browser b{f.listing, *f.file_system, f.mem.dialogs, launcher, metrics, intl};
    ASSERT_TRUE(f.file_system->change_directory({'C', "\\DOS\\UTIL"}));
    const ChildLayout& layout = b.lay_out(640, 400, 16);
    EXPECT_TRUE(layout.path_beside_bar); // 13 widths of bar, "C:\DOS\UTIL" and two more
    b.refresh();
    // Below the root the list starts with "." and "..".
    EXPECT_EQ(f.listing.current_file_name, ".");
    ASSERT_EQ(f.listing.count(), 3u);
    EXPECT_EQ(f.listing.records[f.listing.index[2]].name, "TOOL.EXE");

    b.file_list.char_typed(4, CtrlKey::Held); // Ctrl+D
    EXPECT_TRUE(b.refresh_pending());
    EXPECT_TRUE(b.path_line.invalidations().any());
    b.refresh();
    EXPECT_FALSE(b.refresh_pending());
    EXPECT_EQ(f.listing.current_path, "D:\\");
    EXPECT_EQ(f.listing.current_file_name, "DATA.TXT");
    EXPECT_EQ(b.drive_bar.selected_drive(), 3);

    b.file_list.char_typed(17, CtrlKey::Held); // Ctrl+Q: no such drive
    ASSERT_EQ(f.mem.dialogs.shown().size(), 1u);
    EXPECT_EQ(f.mem.dialogs.shown()[0].text, "Disk Drive does not exist");
    EXPECT_FALSE(b.refresh_pending());

    b.file_list.char_typed(3, CtrlKey::Held); // back to C, in its own current directory
    b.refresh();
    EXPECT_EQ(f.listing.current_path, "C:\\DOS\\UTIL");
    b.path_line.mouse(MouseEvent::LeftDown, (3 + 1) * Cw, 5);
    b.path_line.mouse(MouseEvent::LeftUp, (3 + 1) * Cw, 5);
    b.refresh();
    EXPECT_EQ(f.listing.current_path, "C:\\DOS");
    b.file_list.key_down(Key::End, ShiftKey::Released);
    EXPECT_EQ(f.listing.current_file_name, "UTIL");
    b.file_list.key_down(Key::Enter, ShiftKey::Released);
    EXPECT_EQ(launcher.requests, (std::vector<LaunchRequest>{{show::Normal, "UTIL", EntryKind::Directory}}));
    b.file_list.key_down(Key::Backspace, ShiftKey::Released);
    b.refresh();
    EXPECT_EQ(f.listing.current_path, "C:\\");
    EXPECT_EQ(f.listing.current_file_name, "DOS");
}

} // namespace
