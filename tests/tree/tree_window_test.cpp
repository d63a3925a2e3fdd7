// The tree window: the disk menu, the drawing, and on the real widget (offscreen) the keys,
// the mouse, scrolling and handing directories to NewLark.
#include "apps/bl-tree/tree_frame.h"
#include "platform/memory_bl_dll.h"
#include "platform/memory_dialogs.h"
#include "platform/memory_file_system.h"
#include "tree/tree_strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

using testing::ElementsAre;

// Qt allows one QApplication per process, so the first caller creates it and the others share it.
// QApplication keeps referring to argc and argv, which is why they are static, and the platform
// must be in the environment before the constructor runs.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "tree_window_test";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A window host that only records, for the model on its own.
struct RecordingHost : tree::TreeWindowHost {
    std::vector<std::string> titles, warnings;
    int full_repaints = 0;
    std::vector<tree::ClientRect> bands;
    void set_title(const std::string& t) override { titles.push_back(t); }
    void set_scroll_range(int) override {}
    void set_scroll_position(int) override {}
    void scroll_client(int) override {}
    void invalidate(const tree::ClientRect& r) override { bands.push_back(r); }
    void invalidate_all() override { ++full_repaints; }
    void update_now() override {}
    void busy(bool) override {}
    void warning(std::string_view t) override { warnings.emplace_back(t); }
    void show_about() override {}
    void beep() override {}
};

// Keeps each drawing call as a line of text in call order, so a test checks the order of drawing
// along with the coordinates. " swapped" marks the highlighted name.
struct LineCanvas : tree::TreeCanvas {
    std::vector<std::string> ops;
    void text(int x, int y, std::string_view t, tree::TextColours c) override
    {
        ops.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(t) +
                      (c == tree::TextColours::Swapped ? " swapped" : ""));
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        ops.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                      std::to_string(y2));
    }
};

// An entry becomes its text and command number, a separator "-". The expected commands are 100
// plus the drive number: 101 for A, 126 for Z.
std::vector<std::string> menu_texts(const tree::TreeWindow& w)
{
    std::vector<std::string> out;
    for (const auto& e : w.disk_menu()) out.push_back(e.separator ? "-" : e.text + " " + std::to_string(e.command));
    return out;
}

// With A and B present a separator follows them; with only C and Z there is none. Both windows
// share one host, so the title is checked before the second window is created.
TEST(DiskMenu, DisketteDrivesStandApartFromTheOthers)
{
    platform::MemoryDialogs dialogs;
    platform::MemoryBlDll dll(dialogs);
    RecordingHost host;
    {
        platform::MemoryFileSystem fs;
        for (char d : {'A', 'B', 'C', 'D'}) fs.add_drive(d);
        fs.select_drive('C');
        // The window loads drive C as it is created, and load_drive needs its free space to be
        // readable.
        fs.set_free_space('C', platform::FreeSpace{1, 1, 512});
        tree::TreeWindow w(fs, dll, host);
        w.create(8, 16);
        EXPECT_THAT(menu_texts(w), ElementsAre("Drive &A 101", "Drive &B 102", "-", "Drive &C 103", "Drive &D 104"));
        EXPECT_THAT(host.titles, ElementsAre("Tree - C:"));
    }
    platform::MemoryFileSystem fs;
    for (char d : {'C', 'Z'}) fs.add_drive(d);
    tree::TreeWindow w(fs, dll, host);
    w.create(8, 16);
    EXPECT_THAT(menu_texts(w), ElementsAre("Drive &C 103", "Drive &Z 126"));
}

TEST(TreeDrawing, NamesAndConnectingLinesInFontUnits)
{
    platform::MemoryFileSystem fs;
    fs.add_drive('C');
    fs.set_free_space('C', platform::FreeSpace{1, 1, 512});
    for (const char* d : {"C:\\A", "C:\\A\\X", "C:\\B"}) fs.add_directory(d);
    platform::MemoryDialogs dialogs;
    platform::MemoryBlDll dll(dialogs);
    RecordingHost host;
    tree::TreeWindow w(fs, dll, host);
    w.create(6, 12); // cw 6, lh 12: names at 18 L + 1, lines at 18 (L - 1) + 4
    w.size(200, 120);
    LineCanvas canvas;
    w.paint(canvas, tree::ClientRect{0, 0, 200, 120});
    EXPECT_THAT(canvas.ops, ElementsAre(
        "text 1,0 C:\\ swapped",
        // A, with a next sibling: its line runs the whole line height.
        "text 19,12 A", "line 4,10-4,24", "line 4,18-19,18",
        // X below A: A's line continues; X is the last, its line stops half-way.
        "text 37,24 X", "line 4,22-4,36", "line 22,22-22,30", "line 22,30-37,30",
        "text 19,36 B", "line 4,34-4,42", "line 4,42-19,42"));
}

// A name longer than 9 columns is clickable along its whole length plus one column, counted in
// display columns: six wide characters take 12.
TEST(TreeClicks, ALongNameReachesAsFarAsItsColumns)
{
    platform::MemoryFileSystem fs;
    fs.add_drive('C');
    fs.set_free_space('C', platform::FreeSpace{1, 1, 512});
    const std::string wide = "\xE4\xB8\xAD\xE6\x96\x87\xE7\x9B\xAE\xE5\xBD\x95\xE5\x90\x8D\xE5\xAD\x97"; // 18 bytes
    fs.add_directory("C:\\" + wide);
    platform::MemoryDialogs dialogs;
    platform::MemoryBlDll dll(dialogs);
    RecordingHost host;
    tree::TreeWindow w(fs, dll, host);
    w.create(8, 16);
    w.size(400, 160);
    const int line = 1; // the wide name, level 1: its text starts at column 3
    for (const auto& [column, selected] : {std::pair{15, true}, std::pair{16, false}, std::pair{20, false}}) {
        w.button_down(column * 8 + 1, line * 16 + 1, tree::Button::Left);
        EXPECT_EQ(w.selected_line() == line, selected) << "column " << column;
        w.button_down(1, 0, tree::Button::Left); // back to the root
        w.after_paint();
    }
}

// An in-memory drive whose directories named here exist but cannot be entered (no search
// permission for the user).
class DriveWithLocks : public platform::MemoryFileSystem {
public:
    std::vector<std::string> locked; // "\\DOS\\UTIL"
    bool change_directory(const platform::DosPath& path) override
    {
        if (std::find(locked.begin(), locked.end(), path.path) != locked.end()) return false;
        return MemoryFileSystem::change_directory(path);
    }
};

// The paint of every line of the window, as text.
std::vector<std::string> painted(const tree::TreeWindow& w)
{
    LineCanvas canvas;
    w.paint(canvas, tree::ClientRect{0, 0, 1000, w.line_height() * (w.visible_lines() + 1)});
    return canvas.ops;
}

// The real window over an in-memory drive C with 40 directories and a NewLark that answers.
class TreeWidget : public testing::Test {
protected:
    void SetUp() override
    {
        app();
        fs.add_drive('C');
        fs.set_free_space('C', platform::FreeSpace{1, 1, 512});
        fs.add_directory("C:\\DOS");
        fs.add_directory("C:\\DOS\\UTIL");
        for (int i = 10; i < 48; ++i) fs.add_directory("C:\\Z" + std::to_string(i));
        newlark = dll.add_window("Peanuts24", [this](const platform::ProgramMessage& m) -> std::optional<std::int32_t> {
            if (m.message == platform::wm::Syscommand && m.wparam == 905 && m.lparam == 1)
                received.push_back(dll.dirdllcopy_read(257));
            return 0;
        });
        frame = std::make_unique<bl_tree::TreeFrame>(fs, dll, dialogs);
        const int lh = frame->model().line_height();
        frame->resize(300, 0);
        frame->client()->setFixedHeight(lh * 10); // ten lines
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(frame->client(), k, mods);
        settle();
    }
    void click(int column, int line, Qt::MouseButton button = Qt::LeftButton)
    {
        const auto& m = frame->model();
        QTest::mouseClick(frame->client(), button, Qt::NoModifier,
                          QPoint(column * m.char_width() + 1, line * m.line_height() + 1));
        settle();
    }
    std::string current() { return platform::current_drive_and_directory(fs); }

    DriveWithLocks fs;
    platform::MemoryDialogs dialogs;
    platform::MemoryBlDll dll{dialogs};
    platform::WindowId newlark = 0;
    std::vector<std::string> received;
    std::unique_ptr<bl_tree::TreeFrame> frame;
};

TEST_F(TreeWidget, StartsAtTheRootOfTheCurrentDrive)
{
    EXPECT_EQ(frame->windowTitle(), "Tree - C:");
    EXPECT_EQ(current(), "C:\\");
    EXPECT_EQ(frame->model().visible_lines(), 10);
    EXPECT_EQ(frame->model().scroll_maximum(), 40 - 10 + 2);
    EXPECT_TRUE(frame->scroll_bar()->isVisible());
    EXPECT_EQ(frame->scroll_bar()->maximum(), 32);
}

TEST_F(TreeWidget, KeysMoveTheHighlightAndEnterHandsTheDirectoryOver)
{
    key(Qt::Key_Return); // line 0: the drive's root
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(frame->model().selected_line(), 2);
    EXPECT_EQ(current(), "C:\\DOS\\UTIL");
    // Moving the highlight changes the current directory but hands nothing over; the one entry is
    // from Return on the root.
    EXPECT_TRUE(received.size() == 1);
    key(Qt::Key_Enter);
    EXPECT_THAT(received, ElementsAre("C:\\", "C:\\DOS\\UTIL"));
    // Shift+Enter with one NewLark: it is started instead, in the directory entered.
    key(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(dll.runs().size(), 1u);
    EXPECT_EQ(dll.runs()[0].program, "NEWLARK.EXE");
    EXPECT_EQ(dll.runs()[0].show, 1);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(TreeWidget, KeysScrollTheWindow)
{
    for (int i = 0; i < 10; ++i) key(Qt::Key_Down);
    // The cursor left the ten visible lines: one line scrolled.
    EXPECT_EQ(frame->model().cursor_line(), 10);
    EXPECT_EQ(frame->model().top_line(), 1);
    EXPECT_EQ(frame->scroll_bar()->value(), 1);
    key(Qt::Key_End);
    EXPECT_EQ(frame->model().cursor_line(), 40);
    EXPECT_EQ(frame->model().top_line(), 32);
    EXPECT_EQ(current(), "C:\\Z47");
    key(Qt::Key_Down); // the last line stays, and is entered again
    EXPECT_EQ(frame->model().cursor_line(), 40);
    key(Qt::Key_PageUp);
    // A page is the ten visible lines: 32 - 10 = 22. The cursor goes to the new top line rather
    // than keeping its place in the window.
    EXPECT_EQ(frame->model().top_line(), 22);
    EXPECT_EQ(frame->model().cursor_line(), 22);
    key(Qt::Key_Home);
    EXPECT_EQ(frame->model().top_line(), 0);
    EXPECT_EQ(current(), "C:\\");
    key(Qt::Key_PageDown);
    EXPECT_EQ(frame->model().top_line(), 10);
    EXPECT_EQ(frame->model().cursor_line(), 10);
}

TEST_F(TreeWidget, TheScrollBarMovesTheTopLine)
{
    QScrollBar* bar = frame->scroll_bar();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(frame->model().top_line(), 10);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // One page down from 0 gives 10, and a single step back gives 9.
    EXPECT_EQ(frame->model().top_line(), 9);
    bar->setSliderPosition(30);
    bar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(frame->model().top_line(), 30);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(frame->model().top_line(), 32);
    EXPECT_EQ(bar->value(), 32);
    // A click now hits the line at the scroll position.
    click(3 * 1, 2);
    EXPECT_EQ(frame->model().selected_line(), 34);
    EXPECT_EQ(current(), "C:\\Z41");
}

TEST_F(TreeWidget, AClickOnOrNearANameSelectsAndSends)
{
    click(3 * 2 + 1, 2); // on UTIL (level 2)
    EXPECT_EQ(current(), "C:\\DOS\\UTIL");
    EXPECT_THAT(received, ElementsAre("C:\\DOS\\UTIL"));
    // UTIL's name starts at column 6 and was hit at column 7. DOS starts at column 3, and column 2
    // still counts as a hit.
    click(3 * 1 - 1, 1); // one column before DOS
    EXPECT_EQ(current(), "C:\\DOS");
    // Past the tenth column of a short name: the cursor moves, nothing is selected or sent.
    click(3 * 1 + 10, 3);
    EXPECT_EQ(frame->model().cursor_line(), 3);
    EXPECT_EQ(frame->model().selected_line(), 1);
    EXPECT_EQ(received.size(), 2u);
    // The right button hands over to another NewLark; with only one, NewLark is started.
    click(3 * 1, 3, Qt::RightButton);
    // The right click still selects the line and changes the current directory; only the receiver
    // differs, so received does not grow.
    EXPECT_EQ(current(), "C:\\Z10");
    EXPECT_EQ(dll.runs().size(), 1u);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(TreeWidget, AVanishedDirectoryLeavesTheTreeAndThePreviousOneIsSent)
{
    click(3 * 1, 3); // Z10
    // Deleted elsewhere, as NewLark would.
    ASSERT_TRUE(fs.remove_directory(platform::DosPath{'C', "\\DOS\\UTIL"}));
    click(3 * 1, 1); // DOS is still there
    EXPECT_EQ(current(), "C:\\DOS");
    click(3 * 2, 2); // UTIL has vanished
    // Only UTIL goes, 40 - 1 = 39. The selection falls back to DOS, which is handed over again and
    // so appears twice in received.
    EXPECT_EQ(frame->model().tree().node_count(), 39);
    EXPECT_EQ(current(), "C:\\DOS");
    EXPECT_THAT(received, ElementsAre("C:\\Z10", "C:\\DOS", "C:\\DOS"));
}

TEST_F(TreeWidget, ADirectoryThatCannotBeEnteredStaysWithABeep)
{
    fs.locked.push_back("\\DOS\\UTIL");
    key(Qt::Key_Down); // DOS
    key(Qt::Key_Down); // UTIL: refused
    EXPECT_EQ(frame->model().tree().node_count(), 40);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(frame->model().selected_line(), 2);
    EXPECT_EQ(current(), "C:\\DOS");
    // Nothing is handed over for it, by key or by click: NewLark would get DOS instead.
    key(Qt::Key_Return);
    click(3 * 2, 2);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(dialogs.beeps(), 3);
    // The highlight goes on past it, and the next one is entered and handed over.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_THAT(received, ElementsAre("C:\\Z10"));
    EXPECT_EQ(frame->model().tree().node_count(), 40);
}

TEST_F(TreeWidget, AClickBelowTheLastLineSelectsNothing)
{
    key(Qt::Key_End); // lines 32 to 40 shown, the tenth row empty
    key(Qt::Key_Home);
    frame->scroll_bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    settle();
    ASSERT_EQ(frame->model().top_line(), 32);
    received.clear();
    click(3 * 1, 9); // where a level-1 name would stand, one row below Z47
    EXPECT_EQ(frame->model().selected_line(), 0);
    EXPECT_EQ(frame->model().cursor_line(), 0);
    EXPECT_EQ(current(), "C:\\");
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(dll.runs().empty());
}

TEST_F(TreeWidget, ALoadsWarningsComeOnceTheNewTreeIsWhole)
{
    // Drive D: 65 directories in its root, one more than a directory may have.
    fs.add_drive('D');
    fs.set_free_space('D', platform::FreeSpace{1, 1, 512});
    for (int i = 10; i < 75; ++i) fs.add_directory("D:\\S" + std::to_string(i));
    frame = std::make_unique<bl_tree::TreeFrame>(fs, dll, dialogs);
    frame->resize(300, 0);
    frame->client()->setFixedHeight(frame->model().line_height() * 10);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    settle();
    key(Qt::Key_End); // the old tree scrolled and highlighted away from its top
    // While the box is up, the window already shows the new tree as it is once the box is gone.
    std::vector<std::string> title_under_box, lines_under_box;
    dialogs.on_shown([&](const platform::ShownDialog&) {
        title_under_box.push_back(frame->windowTitle().toStdString());
        lines_under_box = painted(frame->model());
    });
    frame->disks_menu()->actions()[1]->trigger(); // Drive &D
    settle();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, tree::text::TooManySubdirectories);
    EXPECT_THAT(title_under_box, ElementsAre("Tree - D:"));
    EXPECT_EQ(frame->model().tree().node_count(), 64);
    EXPECT_EQ(lines_under_box, painted(frame->model()));
}

TEST_F(TreeWidget, TheFirstLoadsWarningsWaitForTheWindow)
{
    for (int i = 10; i < 75; ++i) fs.add_directory("C:\\DOS\\S" + std::to_string(i));
    frame = std::make_unique<bl_tree::TreeFrame>(fs, dll, dialogs);
    EXPECT_TRUE(dialogs.shown().empty());
    frame->model().show_warnings();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, tree::text::TooManySubdirectories);
    frame->model().show_warnings(); // each is shown once
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(TreeWidget, TheMenusHoldTheDrivesAndTheAboutItem)
{
    ASSERT_EQ(frame->disks_menu()->actions().size(), 1);
    EXPECT_EQ(frame->disks_menu()->actions()[0]->text(), "Drive &C");
    EXPECT_EQ(frame->disks_menu()->title(), "&Disks");
    EXPECT_EQ(frame->system_menu()->actions()[0]->text(), tree::text::AboutItem);
    // Moves away from the top first, so that the checks below show that choosing the drive resets
    // the scroll position and the highlight.
    key(Qt::Key_End);
    frame->disks_menu()->actions()[0]->trigger();
    settle();
    EXPECT_EQ(frame->model().top_line(), 0);
    EXPECT_EQ(frame->model().selected_line(), 0);
    EXPECT_EQ(frame->scroll_bar()->value(), 0);
}

} // namespace
