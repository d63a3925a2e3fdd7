// The starter menu: script strings and run lines that start exactly the application's command,
// names and mnemonics, drop-downs that fit the screen, the Baylark drop-down, and the menu
// file's limits. Every menu made here is loaded and run as NewLark does it.
#include "menu_fixture.h"

#include "browser/listing.h"
#include "dll/bl_dll.h"
#include "shell/item_states.h"
#include "shell/menu_layout.h"
#include "shell/menu_file.h"
#include "shell/starter_menu.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace testing_support;
using Args = std::vector<std::string>;
using platform::InstalledProgram;

// Terminal command, editor command and path of the menu file. Terminal applications are wrapped in
// the first, and the edit item is built from all three.
const platform::StarterTools Tools{{"x-terminal-emulator", "-e"}, {"sensible-editor"}, "/home/u/.config/baylark/BAYLARK.BLM"};

InstalledProgram program(std::string name, Args command, Args categories = {"Utility"})
{
    return {name + ".desktop", name, std::move(categories), std::move(command), false};
}

// The doubled signs are read as single ones when the line runs, so an argument such as 100%
// reaches the program unchanged. Double quotes and back quotes need no doubling.
TEST(StarterMenu, ScriptStringsDoubleTheirQuoteAndPercentSigns)
{
    EXPECT_EQ(shell::script_string(""), "''");
    EXPECT_EQ(shell::script_string("abc"), "'abc'");
    EXPECT_EQ(shell::script_string("it's"), "'it''s'");
    EXPECT_EQ(shell::script_string("100% \"x\" `y`"), "'100%% \"x\" `y`'");
}

TEST(StarterMenu, ParameterTextsThatSplitIntoTheArguments)
{
    struct Case {
        Args arguments;
        std::optional<std::string> text;
    } cases[] = {
        {{}, ""},
        {{"-e", "vim"}, "-e vim"},
        {{"a b", "", "c"}, "\"a b\" \"\" c"},
        {{"1:x", "--opt=C:x", "é"}, "1:x --opt=C:x é"},
        {{std::string(255, 'p')}, std::string(255, 'p')},
        // What the launcher cannot hand on unchanged.
        {{std::string(256, 'p')}, std::nullopt},
        {{"say \"hi\""}, std::nullopt},
        {{"a\tb"}, std::nullopt},
        {{"line\nbreak"}, std::nullopt},
        {{"C:\\DOCS"}, std::nullopt},
        {{"c:x"}, std::nullopt},
        {{"\xff"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = shell::parameter_text(c.arguments);
        EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.arguments);
        // The round trip is the actual rule: a text counts only if the launcher's own splitting
        // gives back the same arguments. Empty arguments and those with a blank survive because
        // they are quoted. An argument that starts with a letter and a colon is refused, while 1:x
        // passes.
        if (text) EXPECT_EQ(dll::split_parameters(*text), c.arguments);
    }
}

// The limit traced: seven characters up to the name, 243 of name and six to close make 256, which
// fits; a name of 244 makes 257 and gives no line. Percent signs count after doubling, so 121 of
// them take 242 and the line would reach 258.
TEST(StarterMenu, RunLinesWithinTheLimitsOrNone)
{
    struct Case {
        Args command;
        std::optional<std::string> line;
    } cases[] = {
        {{"xterm"}, "  run('xterm', '')"},
        {{"foot", "--server"}, "  run('foot', '--server')"},
        // "run" would open a dotted name as a document: it gets the ending the launcher drops.
        {{"/usr/bin/python3.11"}, "  run('/usr/bin/python3.11.EXE', '')"},
        {{"org.example.App", "%x"}, "  run('org.example.App.EXE', '%%x')"},
        {{"tool.exe"}, "  run('tool.exe', '')"},
        {{"it's"}, "  run('it''s', '')"},
        {{std::string(243, 'p')}, "  run('" + std::string(243, 'p') + "', '')"},
        {{std::string(244, 'p')}, std::nullopt},
        {{std::string(243, 'p') + ".x"}, std::nullopt}, // 249 characters with ".EXE"
        // A batch file would be read by the shell; names the launcher reads as drive paths.
        {{"job.bat"}, std::nullopt},
        {{"bin/tool"}, std::nullopt},
        {{"C:tool"}, std::nullopt},
        {{"dir\\tool"}, std::nullopt},
        {{"/opt/My App/run"}, std::nullopt},
        {{""}, std::nullopt},
        {{}, std::nullopt},
        // A line over 256 characters is left out, never cut.
        {{"app", std::string(240, 'a')}, "  run('app', '" + std::string(240, 'a') + "')"},
        {{"app", std::string(241, 'a')}, std::nullopt},
        {{"app", std::string(121, '%')}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::run_line(c.command), c.line) << ::testing::PrintToString(c.command);
}

TEST(StarterMenu, MnemonicsAreFreeLettersWordStartsFirst)
{
    // One object remembers the letters it has given out, so the order of these checks matters. F,
    // C and S are gone when Files comes, which leaves i. Once T and o are taken too, FISCO finds
    // none of its letters free.
    shell::Mnemonics m;
    EXPECT_EQ(m.marked("Foot"), "&Foot");
    EXPECT_EQ(m.marked("Foot Client"), "Foot &Client");
    EXPECT_EQ(m.marked("Foot Server"), "Foot &Server");
    EXPECT_EQ(m.marked("Files"), "F&iles");
    EXPECT_EQ(m.marked("Tom & Jerry"), "&Tom && Jerry");
    EXPECT_EQ(m.marked("&Tom"), "&&T&om");
    EXPECT_EQ(m.marked("FISCO"), "FISCO") << "every letter taken";
    // The line must begin with a printable character that is not an item prefix.
    EXPECT_EQ(m.marked("Écran"), "&Écran");
    EXPECT_EQ(m.marked("_under"), "&_under");
    EXPECT_EQ(m.marked("|pipe"), "&|pipe");
}

// Loads a starter menu as NewLark does and remembers what it showed.
struct StarterFixture : MenuFixture {
    std::string text;
    browser::Listing listing;

    // The view commands reach the listing through function_data, so it is set before a menu is
    // loaded and its start-up block runs. The pointer is to a member: a copied fixture would still
    // point at the first one's listing.
    StarterFixture() { in.function_data = &listing; }

    void load_starter(const std::vector<InstalledProgram>& programs, const platform::StarterTools& tools = Tools)
    {
        text = shell::starter_menu_text(programs, tools);
        // The generated text has its CR LF line ends already, so it goes in as raw bytes and the
        // load sees exactly what was made.
        write_raw(text);
        ASSERT_TRUE(load());
        // As at NewLark's start: the start-up block runs once.
        runner.run_menu_command(shell::StartupCommand, shell::StartupParameter);
        // The start-up block must have run by now, and without a box. While it is pending, the
        // first choose() would run the block in place of its item.
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    }

    // The result points into a static copy of the bar that the next call overwrites, so use it
    // before calling again or copy the drop-down. Titles are compared with their mnemonic mark,
    // and an unknown one gives null.
    const shell::DropDown* drop_down(std::string_view title)
    {
        static shell::MenuBar shown;
        shown = bar.bar();
        for (const shell::DropDown& d : shown.dropdowns)
            if (d.title == title) return &d;
        return nullptr;
    }

    std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        for (const shell::DropDown& d : bar.bar().dropdowns) out.push_back(d.title);
        return out;
    }

    // Chooses the item and returns what it asked the launcher to start.
    std::optional<platform::MemoryBlDll::RunRequest> choose(int id)
    {
        // Earlier requests are cleared, so a count of one belongs to this item. No request, or
        // more than one, gives an empty result.
        mem.dll.clear_records();
        runner.run_menu_command(id, 0);
        if (mem.dll.runs().size() != 1) return std::nullopt;
        return mem.dll.runs().front();
    }
};

struct StarterMenuTest : ::testing::Test, StarterFixture {};

// Every item starts its application's command exactly: the program (with the ".EXE" the
// launcher drops again) and the arguments the parameter text splits into.
TEST_F(StarterMenuTest, EachItemStartsItsApplicationsCommand)
{
    const std::vector<InstalledProgram> programs = {
        program("Plain", {"xterm"}),
        program("With arguments", {"foot", "--title", "My Term", "", "100%", "it's"}),
        program("Dotted", {"/usr/bin/python3.11", "-q"}),
        program("Percent sign %HOME%", {"app%1"}),
        {"vim.desktop", "Vim", {"Utility", "TextEditor"}, {"vim", "-R"}, true},
    };
    load_starter(programs);
    const shell::DropDown* utilities = drop_down("&Utilities");
    ASSERT_TRUE(utilities);
    // In the drop-down's order, which is by name and not as listed above. The line for xterm has
    // no ending, yet the request says xterm.EXE, because the run adds it. Vim needs a terminal and
    // is wrapped in the command from Tools.
    struct Expected {
        const char* name;
        const char* program;
        Args args;
    } expected[] = {
        {"Dotted", "/usr/bin/python3.11.EXE", {"-q"}},
        {"Percent sign %HOME%", "app%1.EXE", {}},
        {"Plain", "xterm.EXE", {}},
        {"Vim", "x-terminal-emulator.EXE", {"-e", "vim", "-R"}},
        {"With arguments", "foot.EXE", {"--title", "My Term", "", "100%", "it's"}},
    };
    ASSERT_EQ(utilities->entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const shell::MenuEntry& entry = utilities->entries[i];
        EXPECT_EQ(shell::shown_text(entry.text).text, expected[i].name);
        const auto run = choose(entry.id);
        ASSERT_TRUE(run) << expected[i].name << ": " << ::testing::PrintToString(boxes());
        EXPECT_EQ(run->program, expected[i].program);
        EXPECT_EQ(run->show, platform::show::Normal);
        // Comparing the split list and not the text shows that the empty argument arrives as an
        // entry of its own and that My Term stays in one piece.
        EXPECT_EQ(dll::split_parameters(run->parameters), expected[i].args) << expected[i].name;
    }
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

TEST_F(StarterMenuTest, ApplicationsThatCannotBeWrittenAreLeftOut)
{
    // Each entry but Good breaks one rule: a double quote in an argument, a batch file, a line of
    // 257 characters, a name that is not valid UTF-8, a name of blanks, and a terminal application
    // when there is no terminal command.
    load_starter({
        program("Good", {"good"}),
        program("Quote in an argument", {"app", "say \"hi\""}),
        program("Batch", {"job.bat"}),
        program("Long line", {"app", std::string(241, 'x')}),
        program("\xc3(invalid)", {"app"}),
        program("   ", {"app"}),
        {"top.desktop", "Top", {"System"}, {"top"}, true},
    }, {{}, {"vi"}, ""}); // no terminal, no menu path: neither terminal applications nor the edit item
    // Top was the only entry for System, and a title without entries is not written.
    EXPECT_EQ(titles(), (Args{"&Utilities", "&Baylark"}));
    ASSERT_EQ(drop_down("&Utilities")->entries.size(), 1u);
    EXPECT_EQ(drop_down("&Utilities")->entries[0].text, "&Good");
    for (const shell::MenuEntry& e : drop_down("&Baylark")->entries) EXPECT_EQ(e.text.find("Edit"), std::string::npos);
}

TEST_F(StarterMenuTest, OneTitlePerMainCategoryInTheBarsOrder)
{
    // An application goes under one title even if it names several. Editor lists Development and
    // Utility, yet no Utilities title appears, and Atlas is found under Education, not Science.
    load_starter({
        program("Player", {"p"}, {"Audio", "AudioVideo"}),
        program("Editor", {"e"}, {"TextEditor", "Development", "Utility"}),
        program("Chess", {"c"}, {"Game", "BoardGame"}),
        program("Mail", {"m"}, {"GTK", "Network", "Email"}),
        program("Calc", {"c2"}, {"Office"}),
        program("Paint", {"g"}, {"Graphics"}),
        program("Atlas", {"a"}, {"Education", "Science"}),
        program("Lab", {"l"}, {"Science"}),
        program("Prefs", {"s"}, {"Settings"}),
        program("Monitor", {"mon"}, {"System"}),
        program("Loose", {"x"}, {}),
        program("Odd", {"y"}, {"X-Vendor"}),
    });
    // The titles share one set of mnemonics along the bar. Games takes G, so Graphics moves on to
    // r; Settings finds S and e gone and takes t; System takes y; Other, with O and t gone, takes
    // h.
    EXPECT_EQ(titles(), (Args{"&Multimedia", "&Development", "&Education", "&Games", "G&raphics", "&Internet",
                              "&Office", "&Science", "Se&ttings", "S&ystem", "Ot&her", "&Baylark"}));
    // Loose names no category and Odd only an unknown one; both end up here.
    EXPECT_EQ(drop_down("Ot&her")->entries.size(), 2u);
    EXPECT_EQ(drop_down("&Education")->entries[0].text, "&Atlas");
}

// Names as the drop-down shows them: "&" doubled, long names cut, mnemonics different within
// a drop-down as far as the letters go.
TEST_F(StarterMenuTest, NamesAndMnemonicsAsTheDropDownShowsThem)
{
    load_starter({
        program("Tom & Jerry", {"a"}),
        program("Écran de veille", {"b"}),
        program("A very long application name that goes on and on", {"c"}),
        program("Tab\tin name", {"d"}),
        program("Archive", {"e"}),
        program("Archiver", {"f"}),
    });
    const shell::DropDown* d = drop_down("&Utilities");
    ASSERT_TRUE(d);
    std::vector<std::string> shown;
    std::set<char> letters;
    for (const shell::MenuEntry& e : d->entries) {
        shown.push_back(shell::shown_text(e.text).text);
        // Marks outside A to Z, such as the É, are passed over, because only the plain letters are
        // checked for being different.
        if (const char m = shell::mnemonic(e.text); m >= 'A' && m <= 'Z') {
            EXPECT_TRUE(letters.insert(m).second) << "mnemonic " << m << " twice";
        }
    }
    // The long name is cut to 37 characters and three dots, 40 in all, and the tab becomes a
    // blank. The É sorts after the plain letters.
    EXPECT_EQ(shown, (Args{"A very long application name that goe...", "Archive", "Archiver", "Tab in name",
                           "Tom & Jerry", "Écran de veille"}));
}

TEST_F(StarterMenuTest, LongCategoriesUseColumnsAndFurtherTitles)
{
    std::vector<InstalledProgram> programs;
    for (int i = 0; i < 45; ++i) programs.push_back(program("Tool " + std::to_string(100 + i), {"t"}, {"Utility"}));
    for (int i = 0; i < 130; ++i) programs.push_back(program("Dev " + std::to_string(100 + i), {"d"}, {"Development"}));
    load_starter(programs);
    // The 130 development entries are split into 60, 60 and 10. The further titles repeat the name
    // and use a digit as their mnemonic, which leaves the letters to the others.
    EXPECT_EQ(titles(), (Args{"&Development", "Development &2", "Development &3", "&Utilities", "&Baylark"}));
    for (const shell::DropDown& d : bar.bar().dropdowns) {
        const auto columns = shell::drop_down_columns(d);
        EXPECT_LE(columns.size(), shell::StarterColumnsPerDropDown) << d.title;
        for (const auto& column : columns) EXPECT_LE(column.size(), shell::StarterRowsPerColumn) << d.title;
    }
    EXPECT_EQ(shell::drop_down_columns(*drop_down("&Utilities")).size(), 3u);
    // 45 entries spread evenly over three columns give 15 in each.
    EXPECT_EQ(shell::drop_down_columns(*drop_down("&Utilities"))[0].size(), 15u) << "columns of equal height";
    EXPECT_EQ(drop_down("&Development")->entries.size(), 60u);
    EXPECT_EQ(drop_down("Development &3")->entries.size(), 10u);
}

// However many applications there are, the file stays within the menu file's limits and
// every item line it holds is a whole item with its command.
TEST_F(StarterMenuTest, TheFileKeepsTheMenuFilesLimits)
{
    std::vector<InstalledProgram> programs;
    // An item and its command take over 100 bytes, so 3000 applications would need more than
    // 300,000, several times what a menu file may hold. Most of them have to be left out.
    for (int i = 0; i < 3000; ++i)
        programs.push_back(program("Application number " + std::to_string(i), {"/opt/app" + std::to_string(i), std::string(60, 'o')},
                                   {i % 2 ? "Office" : "Game"}));
    load_starter(programs);
    EXPECT_LE(text.size(), shell::MaxMenuFileLength);
    // With at most about 114 bytes per application, a gap under 400 leaves room for three more at
    // the most, so the file is filled almost to its limit.
    EXPECT_GT(text.size(), shell::MaxMenuFileLength - 400) << "no more left out than needed";
    shell::MenuLineReader reader(text);
    shell::MenuLine line;
    std::size_t items = 0;
    while (reader.next(line)) {
        EXPECT_LE(line.text.size(), shell::MaxClassifiedLine);
        if (shell::classify(line.text) == shell::LineClass::Item) ++items;
    }
    // Identifiers run on from FirstItemId without gaps, so an item line that the load did not take
    // up would make the two counts differ.
    EXPECT_EQ(static_cast<int>(items), runner.menu_file().next_id - shell::FirstItemId);
    // The last item of the largest drop-down still runs its program.
    const auto run = choose(runner.menu_file().next_id - 15);
    // The Baylark drop-down closes the file with 14 entries, separators included, so counting back
    // 15 passes it and lands on an application's item.
    ASSERT_TRUE(run);
    EXPECT_EQ(dll::split_parameters(run->parameters), Args{std::string(60, 'o')});
}

TEST_F(StarterMenuTest, TheBaylarkDropDownViewsTheBrowserAndStartsTheCompanions)
{
    // The menu path holds a blank, so the edit item also shows that the path is quoted and reaches
    // the editor as one argument.
    load_starter({}, {{"xterm", "-e"}, {"vi"}, "/home/u/my menus/BAYLARK.BLM"});
    EXPECT_EQ(titles(), Args{"&Baylark"});
    const shell::DropDown d = *drop_down("&Baylark");
    std::vector<std::string> texts;
    for (const shell::MenuEntry& e : d.entries) texts.push_back(e.kind == shell::EntryKind::Separator ? "-" : e.text);
    EXPECT_EQ(texts, (Args{"&Short view", "&Long view", "-", "Sort by &name", "Sort by &date", "Sort by si&ze",
                           "Sort by &kind", "-", "Directory &tree (BL-TREE)", "Screen &blanker (BL-BLNK)",
                           "System &information (BL-INFO)", "-", "&Edit this menu", "&Reload this menu"}));
    // Zero for an unknown text is no item identifier, so choose() then starts nothing and the
    // check after it names the missing item.
    auto id_of = [&](std::string_view text) {
        for (const shell::MenuEntry& e : d.entries)
            if (e.text == text) return e.id;
        return 0;
    };
    struct Started {
        const char* item;
        const char* program;
        Args args;
    } started[] = {
        {"Directory &tree (BL-TREE)", "bl-tree.EXE", {}},
        {"Screen &blanker (BL-BLNK)", "bl-blnk.EXE", {"10"}},
        {"System &information (BL-INFO)", "bl-info.EXE", {}},
        {"&Edit this menu", "xterm.EXE", {"-e", "vi", "/home/u/my menus/BAYLARK.BLM"}},
    };
    for (const Started& s : started) {
        const auto run = choose(id_of(s.item));
        ASSERT_TRUE(run) << s.item;
        EXPECT_EQ(run->program, s.program);
        EXPECT_EQ(dll::split_parameters(run->parameters), s.args) << s.item;
    }
    // The views, checked as they are set; the start-up block checked the ones the browser starts with.
    auto checked = [&](std::string_view text) {
        // The marks of the drop-down at position 0 are brought up to date before the bar is read;
        // otherwise the copy could show those from before the last command.
        shell::refresh_item_states(in, bar, 0, bar.sub_menu(bar.window_menu(), 0));
        const shell::MenuBar shown = bar.bar();
        for (const shell::MenuEntry& e : shown.dropdowns[0].entries)
            if (e.text == text) return e.checked;
        return false;
    };
    EXPECT_TRUE(checked("&Short view"));
    EXPECT_TRUE(checked("Sort by &name"));
    // Each choice replaces the other one of its group, so the old mark must go as the new one
    // comes. The listing shows that the commands also reached the browser side through
    // function_data.
    runner.run_menu_command(id_of("&Long view"), 0);
    runner.run_menu_command(id_of("Sort by &date"), 0);
    EXPECT_FALSE(checked("&Short view"));
    EXPECT_TRUE(checked("&Long view"));
    EXPECT_FALSE(checked("Sort by &name"));
    EXPECT_TRUE(checked("Sort by &date"));
    EXPECT_EQ(listing.display_type, browser::DisplayType::Long);
    EXPECT_EQ(listing.requested_sort, browser::SortOrder::Date);
    mem.dialogs.clear();
    runner.run_menu_command(id_of("&Reload this menu"), 0);
    ASSERT_EQ(boxes().size(), 1u);
    // Searching backwards from position 0 can match only at the beginning, so this tests the
    // caption and the opening words and leaves the rest of the text open.
    EXPECT_EQ(boxes()[0].rfind("Baylark|The menu file is unchanged", 0), 0u) << boxes()[0];
}

TEST(StarterMenuFile, IsCrLfTextWithCommentsAndAStartUpBlockFirst)
{
    const std::string text = shell::starter_menu_text({program("XTerm", {"xterm"}, {"System"})}, Tools);
    EXPECT_EQ(text.rfind("; ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_EQ(text[at - 1], '\r') << "a line feed without its carriage return at " << at;
    // The start-up block stands right above the first title, where the scan at a first start looks
    // for it. Its two lines turn on the short view and the sort by name.
    EXPECT_NE(text.find("\r\n  BaylarkShortview = 1\r\n  BaylarkSortbyname = 1\r\n&System\r\n &XTerm\r\n  run('xterm', '')\r\n"),
              std::string::npos);
}

} // namespace
