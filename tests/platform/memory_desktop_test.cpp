// The simulated desktop: its file format (defaults, escapes, owners, bad lines) and how it
// reacts to posted commands, as a well-behaved window manager would.
#include "platform/memory_desktop.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(DesktopFile, DefaultsAndTheAddedMainWindow)
{
    MemoryDesktop d;
    std::string error;
    ASSERT_TRUE(load_desktop_file("# nothing but a window\nwindow \"Say \\\"hi\\\" \\\\ there\"\n", d, error)) << error;
    const ScreenMetrics m = d.metrics();
    EXPECT_EQ(m.width, 640);
    EXPECT_EQ(m.height, 480);
    EXPECT_EQ(m.frame_x, 4);
    EXPECT_EQ(m.caption, 20);
    EXPECT_EQ(m.min_width, 100);
    EXPECT_EQ(m.min_height, 27);
    // With no bottom= setting the arrangement area reaches down to the screen height, here 480.
    EXPECT_EQ(m.arrangement_bottom, 480);
    const auto list = d.windows(field::All);
    // One window line gives two windows: no line says main, so the loader appends a main window of
    // its own behind those of the file.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "Say \"hi\" \\ there");
    EXPECT_EQ(list[0].rect, (Rect{0, 0, 200, 100}));
    EXPECT_EQ(list[0].style, 0u);
    EXPECT_EQ(list[1].title, "Baylark Ver 6.8M");
    EXPECT_EQ(list[1].class_name, "Peanuts24");
    EXPECT_EQ(list[1].style, ws::Visible | ws::ThickFrame);
    EXPECT_EQ(list[1].rect, (Rect{0, 0, 320, 240}));
    EXPECT_EQ(d.main_window(), list[1].id);
    // The id 0 stands for no window, as no line here says active.
    EXPECT_EQ(d.active_window(), 0u);
}

TEST(DesktopFile, EverySetting)
{
    MemoryDesktop d;
    std::string error;
    // This file ends its lines with CR LF and indents one of them, and both must be accepted. The
    // owner number counts window lines from 1, so owner=1 on the second line names "Main".
    ASSERT_TRUE(load_desktop_file("screen 800 600 frame=3,2 caption=19 min=90,25 bottom=560\r\n"
                                  "window \"Main\" class=Peanuts24 visible sizable main\r\n"
                                  "  window \"Dlg\" popup disabled minimized maximized active rect=-5,6,70,80 owner=1\r\n",
                                  d, error))
        << error;
    const ScreenMetrics m = d.metrics();
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.frame_y, 2);
    EXPECT_EQ(m.min_height, 25);
    EXPECT_EQ(m.arrangement_bottom, 560);
    const auto list = d.windows(field::All);
    ASSERT_EQ(list.size(), 2u);
    // The style is built from the words on the line alone, so without "visible" the Visible bit is
    // missing.
    EXPECT_EQ(list[1].style, ws::Popup | ws::Disabled | ws::Minimize | ws::Maximize);
    EXPECT_EQ(list[1].rect, (Rect{-5, 6, 70, 80}));
    EXPECT_EQ(list[1].owner, list[0].id);
    EXPECT_EQ(d.active_window(), list[1].id);
    EXPECT_EQ(d.main_window(), list[0].id);
}

TEST(DesktopFile, BadLinesNameTheirNumber)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"\nscreen 640\n", "line 2: screen needs a width and a height"},
        {"screen 640 480 depth=8\n", "line 1: unknown or malformed screen setting depth=8"},
        {"window Untitled\n", "line 1: window needs a title in double quotes"},
        {"window \"open\n", "line 1: window needs a title in double quotes"},
        {"window \"a\" rect=1,2,3\n", "line 1: unknown or malformed window setting rect=1,2,3"},
        {"window \"a\" owner=2\n", "line 1: owner names no other window line"},
        {"window \"a\" owner=1\n", "line 1: owner names no other window line"},
        {"window \"a\" ignores=move\n", "line 1: unknown or malformed window setting ignores=move"},
        {"window \"a\" main\nwindow \"b\" main\n", "line 2: a second main window"},
        {"screen 1 1\nscreen 2 2\n", "line 2: a second screen line"},
        {"door \"a\"\n", "line 1: unknown item door"},
    };
    for (const Case& c : cases) {
        MemoryDesktop d;
        std::string error;
        EXPECT_FALSE(load_desktop_file(c.text, d, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Two overlapping windows, A active and B told to ignore Close. Neither line says main, so the
// loader adds its own main window as well; the tests use entries 0 and 1.
struct Reactions : ::testing::Test {
    Reactions()
    {
        std::string error;
        load_desktop_file("window \"A\" visible sizable rect=10,10,100,100 active\n"
                          "window \"B\" visible sizable rect=20,20,200,200 ignores=close\n",
                          d, error);
        list = d.windows(field::Title);
    }
    // The lookup result is dereferenced unchecked, so k must name a window that is still on the
    // desktop.
    std::uint32_t style(int k) { return d.window(list[k].id, field::Style)->style; }
    MemoryDesktop d;
    std::vector<WindowInfo> list;
};

TEST_F(Reactions, CloseRemovesUnlessIgnoredAndTheNextWindowBecomesActive)
{
    // Posting succeeds although B ignores the command: the result tells that the window existed to
    // receive it, not that it obeyed.
    EXPECT_TRUE(d.post_syscommand(list[1].id, SysCommand::Close));
    // Asking for no fields is enough to learn whether the window still exists.
    EXPECT_TRUE(d.window(list[1].id, 0));
    EXPECT_TRUE(d.post_syscommand(list[0].id, SysCommand::Close));
    EXPECT_FALSE(d.window(list[0].id, 0));
    EXPECT_EQ(d.active_window(), list[1].id);
    EXPECT_FALSE(d.post_syscommand(list[0].id, SysCommand::Close)); // gone
    // The Close sent to the vanished window is refused and not recorded, so two of the three posts
    // remain. The record keeps the title, which is still readable after A itself is gone.
    ASSERT_EQ(d.posted().size(), 2u);
    EXPECT_EQ(d.posted()[1].title, "A");
}

TEST_F(Reactions, MinimizeMaximizeRestore)
{
    d.post_syscommand(list[1].id, SysCommand::Maximize);
    EXPECT_EQ(style(1), ws::Visible | ws::ThickFrame | ws::Maximize);
    // A maximized window fills the default screen of 640 by 480, since the fixture has no screen
    // line.
    EXPECT_EQ(d.window(list[1].id, field::Rect)->rect, (Rect{0, 0, 640, 480}));
    // A was active at the start, so this shows that maximizing also activates.
    EXPECT_EQ(d.active_window(), list[1].id);
    d.post_syscommand(list[1].id, SysCommand::Minimize);
    // Minimize takes the Maximize bit away, but the desktop remembers that state: the first
    // Restore brings it back and the second returns to the rectangle from before, 20,20,200,200.
    EXPECT_EQ(style(1), ws::Visible | ws::ThickFrame | ws::Minimize);
    d.post_syscommand(list[1].id, SysCommand::Restore); // back to maximized
    EXPECT_EQ(style(1), ws::Visible | ws::ThickFrame | ws::Maximize);
    d.post_syscommand(list[1].id, SysCommand::Restore); // back to its own place
    EXPECT_EQ(style(1), ws::Visible | ws::ThickFrame);
    EXPECT_EQ(d.window(list[1].id, field::Rect)->rect, (Rect{20, 20, 200, 200}));
    d.show(list[0].id, ShowCommand::Hide);
    EXPECT_FALSE(style(0) & ws::Visible);
    // Restore also shows a window that was hidden, not just one that was minimized.
    d.post_syscommand(list[0].id, SysCommand::Restore);
    EXPECT_TRUE(style(0) & ws::Visible);
}

TEST_F(Reactions, ShowCommandsApplyToTheFirstWindowOfTheProcess)
{
    WindowInfo w;
    w.title = "Started";
    // The show command is addressed by process id, so the window needs one that can be looked up.
    w.pid = 4242;
    w.style = ws::Visible | ws::ThickFrame;
    const DesktopWindow id = d.add_window(w, MemoryDesktop::Place::Top);
    d.apply_show_command(4242, ShowCommand::MinNoActive);
    EXPECT_TRUE(d.window(id, field::Style)->style & ws::Minimize);
    d.apply_show_command(99, ShowCommand::Hide); // no such window: nothing happens
    // Both requests are recorded, including the one for process 99, which matched no window, and
    // neither stays pending.
    EXPECT_EQ(d.show_requests().size(), 2u);
    EXPECT_FALSE(d.show_commands_pending());
}

} // namespace
