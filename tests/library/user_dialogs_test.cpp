#include "support/interpreter_fixture.h"

#include "library/user_dialogs.h"

using platform::Answer;
using platform::ShownDialog;

TEST(DisplayBox, SizesItselfFromTitleAndText)
{
    // Two lines of text give 2 + 2 = 4 box lines, and one line gives 3. A long title can set the
    // width: 17 characters and 6 more make 23.
    auto box = library::make_display_box(3, "T", "ab\r\ncdef", true);
    EXPECT_EQ(box.width_chars, 11);
    EXPECT_EQ(box.lines, 4);
    box = library::make_display_box(1, "A long title here", "x", true);
    EXPECT_EQ(box.width_chars, 17 + 6);
    EXPECT_EQ(box.lines, 3);
    box = library::make_display_box(1, "", std::string(2000, 'z'), true);
    EXPECT_EQ(box.text.size(), 1280u);

    struct Time { int given, shown; } times[] = {{0, 2}, {-5, 2}, {1, 1}, {15, 15}, {99, 15}};
    for (const Time& t : times) EXPECT_EQ(library::make_display_box(t.given, "", "", true).seconds, t.shown) << t.given;

    // A character is 8 by 16 with 1 pixel on both sides, and 18 more are added to the height: 2 +
    // 88 = 90 wide, 2 + 64 + 18 = 84 high.
    library::BoxMetrics m{8, 16, 1, 1, 18};
    int w = 0, h = 0;
    library::display_box_pixels(library::make_display_box(3, "T", "ab\r\ncdef", true), m, w, h);
    EXPECT_EQ(w, 2 + 11 * 8);
    EXPECT_EQ(h, 2 + 4 * 16 + 18);
}

TEST(DisplayBox, DisplayAndDelayThroughTheService)
{
    testing_support::InterpreterFixture f;
    // delay waits through the same service as display, with a box that is not visible, so both
    // leave a record here and both get 2 seconds for a value below 1.
    EXPECT_TRUE(f.run("display(0, 'Hello', 'World')\ndelay(-5)"));
    ASSERT_EQ(f.shown().size(), 2u);
    EXPECT_TRUE(f.shown()[0].display.visible);
    EXPECT_EQ(f.shown()[0].display.seconds, 2);
    EXPECT_EQ(f.shown()[0].caption, "Hello");
    EXPECT_FALSE(f.shown()[1].display.visible);
    EXPECT_EQ(f.shown()[1].caption, "Delay Error");
    EXPECT_EQ(f.shown()[1].text, "Press key to continue");
    EXPECT_EQ(f.shown()[1].display.seconds, 2);

    testing_support::InterpreterFixture g;
    g.mem.dialogs.fail_display_box(true);
    EXPECT_TRUE(g.run("display(3, 'Title', 'Text')"));
    ASSERT_EQ(g.shown().size(), 1u) << "a box that cannot be made falls back to a message box";
    EXPECT_EQ(g.shown()[0].kind, ShownDialog::Kind::Box);
    EXPECT_EQ(g.shown()[0].caption, "Title");
}

TEST(DisplayBox, TheCancelRequestEndsTheWait)
{
    testing_support::InterpreterFixture f;
    bool seen_cancel = false;
    // This handler runs in place of the wait. cancelled() has to look at the flag on each call: it
    // gives false, then true within the same box once the flag is set.
    f.mem.dialogs.on_display([&](const platform::DisplayBox&, const std::function<bool()>& cancelled) {
        EXPECT_FALSE(cancelled());
        f.in.flags.cancel_request = true;
        seen_cancel = cancelled();
    });
    EXPECT_FALSE(f.run("display(5, 't', 'x')\nafter = 1"));
    EXPECT_TRUE(seen_cancel);
    EXPECT_EQ(f.var("after"), "<undefined>");
}

TEST(MessageBoxes, ButtonsResultsAndCancel)
{
    struct Case {
        const char* line;
        Answer::Kind answer;
        unsigned style;
        platform::Owner owner;
        const char* result;
        err::Code code;
    } cases[] = {
        {"r = message('T', 'x')", Answer::Kind::Ok, platform::mb::Ok, platform::Owner::None, "1", err::None},
        {"r = pause('T', 'x')", Answer::Kind::Ok, 0x31, platform::Owner::MainWindow, "0", err::None},
        {"r = pause('T', 'x')", Answer::Kind::Cancel, 0x31, platform::Owner::MainWindow, "<undefined>", err::UserCancel},
        {"r = askyesno('T', 'x')", Answer::Kind::Yes, 0x23, platform::Owner::MainWindow, "1", err::None},
        {"r = askyesno('T', 'x')", Answer::Kind::No, 0x23, platform::Owner::MainWindow, "0", err::None},
        {"r = askyesno('T', 'x')", Answer::Kind::Cancel, 0x23, platform::Owner::MainWindow, "<undefined>", err::UserCancel},
    };
    for (const Case& c : cases) {
        testing_support::InterpreterFixture f;
        f.mem.dialogs.add_answer({c.answer});
        f.run(c.line);
        ASSERT_EQ(f.shown().size(), 1u) << c.line;
        EXPECT_EQ(f.shown()[0].style, c.style) << c.line;
        EXPECT_EQ(f.shown()[0].owner, c.owner) << c.line;
        EXPECT_EQ(f.shown()[0].caption, "T");
        EXPECT_EQ(f.var("r"), c.result) << c.line;
        EXPECT_EQ(f.in.debug.kept_error, c.code) << c.line;
    }
}

TEST(MessageBoxes, InputStaysOnAfterNoAndCancel)
{
    // Input is off before the dialog. restored means it is off again afterwards; otherwise it
    // stays on, which happens for No and for askline's Cancel but not for pause's Cancel.
    struct Case { const char* line; Answer::Kind answer; bool restored; } cases[] = {
        {"askyesno('T', 'q')", Answer::Kind::Yes, true},
        {"askyesno('T', 'q')", Answer::Kind::No, false},
        {"askline('T', 'p', 'd')", Answer::Kind::Ok, true},
        {"askline('T', 'p', 'd')", Answer::Kind::Cancel, false},
        {"pause('T', 'p')", Answer::Kind::Cancel, true},
    };
    for (const Case& c : cases) {
        testing_support::InterpreterFixture f;
        f.mem.dialogs.add_answer({c.answer});
        script::begin_menu_command(f.in);
        f.in.svc.input.enable(false);
        std::string line = c.line;
        script::execute_line(f.in, line, 0);
        EXPECT_EQ(f.mem.input.enabled(), !c.restored) << c.line;
    }
}

TEST(Askline, ReturnsTheTypedTextCutTo256)
{
    testing_support::InterpreterFixture f;
    // One answer for two questions: with none left, the second gives back its initial text,
    // already cut from 300 to 256 characters.
    f.mem.dialogs.add_answer({Answer::Kind::Text, "typed", 0});
    EXPECT_TRUE(f.run("a = askline('Title', 'Prompt', 'default')\nb = askline('T', 'P', strfill('d', 300))"));
    EXPECT_EQ(f.var("a"), "typed");
    EXPECT_EQ(f.var("b"), std::string(256, 'd'));
    ASSERT_EQ(f.shown().size(), 2u);
    EXPECT_EQ(f.shown()[0].caption, "Title");
    EXPECT_EQ(f.shown()[0].text, "Prompt");
    EXPECT_EQ(f.shown()[1].initial.size(), 256u);
    f.mem.dialogs.add_answer({Answer::Kind::Cancel});
    EXPECT_FALSE(f.run("c = askline('T', 'P', 'd')"));
    EXPECT_EQ(f.var("c"), "<undefined>");
}

TEST(Itemselect, SplitsTheListAtTheDelimiter)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(library::split_items("a|b||c|", "|"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(library::split_items("a\tb", ""), (V{"a", "b"}));
    EXPECT_EQ(library::split_items("x,y", ",;"), (V{"x", "y"}));
    EXPECT_EQ(library::split_items("", "|"), V{});
    EXPECT_EQ(library::split_items(std::string(300, 'q') + "|r", "|")[0].size(), 254u);

    testing_support::InterpreterFixture f;
    f.mem.dialogs.add_answer({Answer::Kind::Pick, {}, 2});
    f.mem.dialogs.add_answer({Answer::Kind::None});
    EXPECT_TRUE(f.run("a = itemselect('Pick', 'a|b||c|', '|')\nb = itemselect('Pick', 'a|b', '|')"));
    EXPECT_EQ(f.var("a"), "b");
    EXPECT_EQ(f.var("b"), "");
    EXPECT_EQ(f.shown()[0].items, (V{"a", "b", "", "c"}));
    f.mem.dialogs.add_answer({Answer::Kind::Cancel});
    EXPECT_FALSE(f.run("c = itemselect('Pick', 'a', '|')"));
    EXPECT_EQ(f.in.debug.kept_error, err::UserCancel);
}

TEST(Textbox, ShowsTheFileLineByLine)
{
    using V = std::vector<std::string>;
    // A CR ends a line and an LF is dropped, so CR CR LF gives an empty line and "a\nb" becomes
    // "ab". Text after the last CR still makes a line.
    EXPECT_EQ(library::split_text_lines("one\r\ntwo\r\n"), (V{"one", "two"}));
    EXPECT_EQ(library::split_text_lines("one\r\r\nlast"), (V{"one", "", "last"}));
    EXPECT_EQ(library::split_text_lines("a\nb"), (V{"ab"}));
    EXPECT_EQ(library::split_text_lines(std::string(300, 'x') + "\r\n")[0].size(), 254u);

    testing_support::InterpreterFixture f;
    f.mem.files.add("notes.txt", "first\r\nsecond\r\n");
    f.mem.dialogs.add_answer({Answer::Kind::Pick, {}, 2});
    // A file that cannot be opened is no script error: the message and the name become the two
    // lines of the box, and picking 1 returns the message.
    f.mem.dialogs.add_answer({Answer::Kind::Pick, {}, 1});
    EXPECT_TRUE(f.run("a = textbox('Notes', 'notes.txt')\nb = textbox('Missing', 'nothere.txt')"));
    EXPECT_EQ(f.var("a"), "second");
    EXPECT_EQ(f.var("b"), "Error opening/finding file:");
    EXPECT_EQ(f.shown()[1].items, (V{"Error opening/finding file:", "nothere.txt"}));
}

// A Unix text file (no CR at all) shows one line per LF; one CR anywhere keeps the system's rules,
// where a lone LF belongs to its line.
// Texts are UTF-8: a byte limit cuts before a character that would not fit whole, and a box
// is as wide as its text's display columns.
TEST(DialogTexts, LimitsCutAtACharacterAndBoxesCountColumns)
{
    const std::string han = "\xE4\xB8\xAD"; // three bytes, two columns
    std::string long_item;
    for (int i = 0; i < 100; ++i) long_item += han;
    EXPECT_EQ(library::split_items(long_item + "|r", "|")[0].size(), 252u) << "84 whole characters of 254 bytes";
    EXPECT_EQ(library::split_text_lines(long_item + "\r\n")[0].size(), 252u);

    testing_support::InterpreterFixture f;
    f.mem.dialogs.add_answer({Answer::Kind::Ok});
    std::string u100;
    for (int i = 0; i < 100; ++i) u100 += "\xC3\xBC";
    EXPECT_TRUE(f.run("u = 'x" + u100 + "'\na = askline('T', 'P', strcat(u, '" + u100 + "'))"));
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].initial.size(), 255u) << "x and 127 whole two-byte characters";
    // Typed text longer than the line holds ends before a character that would not fit whole.
    f.mem.dialogs.add_answer({Answer::Kind::Text, long_item, 0});
    EXPECT_TRUE(f.run("t = askline('T', 'P', '')"));
    EXPECT_EQ(f.var("t"), long_item.substr(0, 255)) << "85 whole three-byte characters of 256 bytes";

    // Title "Gr\xC3\xBC\xC3\x9F" is 4 columns; the line of two wide characters 4 too.
    const auto box = library::make_display_box(3, "Gr\xC3\xBC\xC3\x9F", han + han + "\r\nab", true);
    EXPECT_EQ(box.width_chars, 4 + 6);
    EXPECT_EQ(library::make_display_box(3, "", "\xE6\x96\x87" + std::string("\xE6\x96\x87") + "xy", true).width_chars, 6 + 6);
}

// A Unix text file (no CR at all) shows one line per LF; one CR anywhere keeps the system's rules,
// where a lone LF belongs to its line.
TEST(Textbox, ShowsUnixTextFilesLineByLine)
{
    using V = std::vector<std::string>;
    testing_support::InterpreterFixture f;
    f.mem.files.add("unix.txt", "first\nsecond\n\nlast");
    // The one CR ends "a\nb" as "ab"; the last LF is dropped after "c" and leaves no empty line.
    f.mem.files.add("mixed.txt", "a\nb\r\nc\n");
    EXPECT_TRUE(f.run("a = textbox('Unix', 'unix.txt')\nb = textbox('Mixed', 'mixed.txt')"));
    EXPECT_EQ(f.shown()[0].items, (V{"first", "second", "", "last"}));
    EXPECT_EQ(f.shown()[1].items, (V{"ab", "c"}));
}
