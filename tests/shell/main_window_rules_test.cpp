// The main window's pure rules: the command line at start-up, the window list of the system
// commands, and where the menu bar's titles and a drop-down's entries stand.
#include "platform/memory_file_system.h"
#include "shell/menu_layout.h"
#include "shell/start_command.h"
#include "shell/system_commands.h"

#include <gtest/gtest.h>

namespace {

struct StartCase {
    const char* name;
    const char* line;
    const char* opened_by_parent;
    const char* menu_file;
    const char* open; // nullptr: nothing opened
    // A name from the command line is searched where the user started NewLark too.
    shell::MenuFileOrigin origin = shell::MenuFileOrigin::Default;
};

constexpr shell::MenuFileOrigin Named = shell::MenuFileOrigin::CommandLine;

const StartCase StartCases[] = {
    {"empty", "", "", "BAYLARK.BLM", nullptr},
    {"lower-case name upper-cased", "tools.blm", "", "TOOLS.BLM", nullptr, Named},
    {"one trailing blank dropped", "tools.blm ", "", "TOOLS.BLM", nullptr, Named},
    {"five characters", "a.blm", "", "A.BLM", nullptr, Named},
    {"twelve characters", "abcdefgh.blm", "", "ABCDEFGH.BLM", nullptr, Named},
    {"the default name given", "baylark.blm", "", "BAYLARK.BLM", nullptr, Named},
    {"short name of another kind opened", "notes.txt", "", "BAYLARK.BLM", "notes.txt"},
    {"four characters opened", "a.bl", "", "BAYLARK.BLM", "a.bl"},
    // Through the association it would start NewLark again: a host path is the menu file.
    {"long .BLM path is the menu file", "/home/me/menus/tools.blm", "", "/home/me/menus/tools.blm", nullptr, Named},
    {"long document opened", "/home/me/letters/dear.txt", "", "BAYLARK.BLM", "/home/me/letters/dear.txt"},
    // What a NewLark opened for its child is not opened again by that child.
    {"argument the parent opened", "/home/me/x.doc", "/home/me/x.doc", "BAYLARK.BLM", nullptr},
    {"another argument than the parent's", "/home/me/y.doc", "/home/me/x.doc", "BAYLARK.BLM", "/home/me/y.doc"},
    // One argument holding a blank comes quoted; what is opened or read is the name itself.
    {"quoted document opened without its quotes", "\"/home/me/my letters/dear.txt\"", "", "BAYLARK.BLM",
     "/home/me/my letters/dear.txt"},
    {"quoted argument the parent opened", "\"/home/me/my x.doc\"", "/home/me/my x.doc", "BAYLARK.BLM", nullptr},
    {"quoted long .BLM path", "\"/home/me/my menus/tools.blm\"", "", "/home/me/my menus/tools.blm", nullptr, Named},
};

TEST(StartCommand, CommandLines)
{
    for (const StartCase& c : StartCases) {
        const shell::StartCommand s = shell::read_start_command(c.line, c.opened_by_parent);
        EXPECT_EQ(s.menu_file, c.menu_file) << c.name;
        EXPECT_EQ(s.origin, c.origin) << c.name;
        if (c.open) {
            ASSERT_TRUE(s.open.has_value()) << c.name;
            EXPECT_EQ(*s.open, c.open) << c.name;
            EXPECT_FALSE(s.show) << c.name; // an inactive icon
        } else {
            EXPECT_FALSE(s.open.has_value()) << c.name;
            EXPECT_TRUE(s.show) << c.name;
        }
    }
}

TEST(StartCommand, ArgumentsJoinedAndCut)
{
    EXPECT_EQ(shell::join_arguments({"a", "b c"}), "a \"b c\"");
    EXPECT_EQ(shell::join_arguments({std::string(300, 'x')}).size(), 256u);
}

TEST(WindowList, SkipsWhatTheSystemMenuLeavesOut)
{
    const std::vector<shell::ListedWindow> windows{
        {1, "Editor", true, false},       {2, "Baylark Ver 6.8M", true, false}, // 2 is the main window
        {3, "Hidden", false, false},      {4, "Find", true, true},              // owned dialog
        {5, "", true, false},             {6, "WinOldAp", true, false},
        {7, "Baylark Clock", true, false}, {8, "Editor", true, false},
    };
    const auto items = shell::window_list(windows, 2, true);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].command, 1000);
    EXPECT_TRUE(items[0].column_break);
    EXPECT_EQ(items[1].command, 1001);
    EXPECT_FALSE(items[1].column_break);
    // Without a mouse the clock stays reachable.
    EXPECT_EQ(shell::window_list(windows, 2, false).size(), 3u);
    // Of two windows with one title the upper one is brought forth; a gone one is nothing.
    EXPECT_EQ(shell::window_titled(windows, "Editor"), 1u);
    EXPECT_FALSE(shell::window_titled(windows, "Gone").has_value());
}

// NewLark starts on the drive and directory of its working directory, when it has a DOS name
// that can be entered; else where the file service starts (the first drive, at its root).
TEST(StartCommand, StartDirectory)
{
    struct Case {
        const char* name;
        std::optional<std::string> dos_name;
        bool changed;
        char drive;
        const char* directory;
    };
    const Case cases[] = {
        {"a directory of the second drive", "D:\\WORK\\Inner", true, 'D', "\\WORK\\Inner"},
        {"a drive's root", "D:\\", true, 'D', "\\"},
        {"letter case as the host has it", "D:\\work", true, 'D', "\\WORK"},
        {"on no drive", std::nullopt, false, 'C', "\\"},
        {"a directory that cannot be entered", "D:\\GONE", false, 'C', "\\"},
        {"a drive the table does not hold", "Q:\\WORK", false, 'C', "\\"},
        {"not a whole path", "WORK", false, 'C', "\\"},
    };
    for (const Case& c : cases) {
        platform::MemoryFileSystem fs;
        fs.add_drive('C');
        fs.add_drive('D');
        fs.add_directory("D:\\WORK");
        fs.add_directory("D:\\WORK\\Inner");
        ASSERT_EQ(fs.current_drive(), 'C');
        EXPECT_EQ(shell::enter_start_directory(fs, c.dos_name), c.changed) << c.name;
        EXPECT_EQ(fs.current_drive(), c.drive) << c.name;
        EXPECT_EQ(fs.current_directory(c.drive).value_or("?"), c.directory) << c.name;
        if (c.drive != 'D') EXPECT_EQ(fs.current_directory('D').value_or("?"), "\\") << c.name;
    }
}

TEST(MenuLayout, TitlesInRows)
{
    // A row break starts a row; a full row wraps; a title wider than the bar stands alone.
    const auto slots = shell::lay_out_titles({30, 40, 50, 60, 200}, {false, false, true, false, false}, 120);
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_EQ(slots[0].row, 0);
    EXPECT_EQ(slots[1].x, 30);
    EXPECT_EQ(slots[2].row, 1);
    EXPECT_EQ(slots[2].x, 0);
    EXPECT_EQ(slots[3].row, 1);
    EXPECT_EQ(slots[3].x, 50);
    EXPECT_EQ(slots[4].row, 2);
    EXPECT_EQ(shell::row_count(slots), 3);
    EXPECT_EQ(shell::row_count({}), 1);
}

TEST(MenuLayout, EntriesInColumns)
{
    shell::DropDown d;
    d.entries.push_back({shell::EntryKind::Item, "A", 5000, true}); // a break on the first opens no empty column
    d.entries.push_back({shell::EntryKind::Separator, "", 0});
    d.entries.push_back({shell::EntryKind::Item, "B", 5001});
    d.entries.push_back({shell::EntryKind::Item, "C", 5002, true});
    d.entries.push_back({shell::EntryKind::Item, "D", 5003, true});
    const auto columns = shell::drop_down_columns(d);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(columns[1], (std::vector<std::size_t>{3}));
    EXPECT_EQ(columns[2], (std::vector<std::size_t>{4}));
    EXPECT_EQ(shell::drop_down_columns(shell::DropDown{}).size(), 1u);
}

TEST(MenuLayout, Mnemonics)
{
    EXPECT_EQ(shell::shown_text("&File").text, "File");
    EXPECT_EQ(shell::shown_text("&File").mnemonic_at, 0);
    EXPECT_EQ(shell::shown_text("Save &as").mnemonic_at, 5);
    EXPECT_EQ(shell::shown_text("A && B").text, "A & B");
    EXPECT_EQ(shell::shown_text("A && B").mnemonic_at, -1);
    EXPECT_EQ(shell::shown_text("End&").text, "End&");
    // Compared with the typed character, both with letter case folded.
    EXPECT_EQ(shell::mnemonic("E&xit"), U'x');
    EXPECT_EQ(shell::mnemonic("E&Xit"), U'x');
    EXPECT_EQ(shell::mnemonic("Exit"), 0);
    EXPECT_EQ(shell::mnemonic("&\xC3\x9C" "bersicht"), U'\u00FC');          // Ü, two bytes
    EXPECT_EQ(shell::mnemonic("Caf&\xC3\xA9"), U'\u00E9');                  // é at the end
    EXPECT_EQ(shell::mnemonic("&\xCE\xA3\xCE\xBF\xCF\x86"), U'\u03C3');   // Greek capital sigma
    EXPECT_EQ(shell::mnemonic("&\xE4\xB8\xAD\xE6\x96\x87"), U'\u4E2D');   // no case
    EXPECT_EQ(shell::mnemonic("M&\xFC" "ll"), U'\u00FC');                    // a Latin-1 byte, as drawn
}

} // namespace
