// DOS names and file specs over the in-memory file service: wildcard matching, spec parsing,
// name mapping, drive selection and the copy's space check.
#include "library/catalogue.h"
#include "library/file_spec.h"
#include "platform/dos_names.h"
#include "platform/memory_services.h"
#include "script/executor.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One row of the matching table; on a mismatch the loop prints pattern and name together, which
// identifies the row.
struct MatchCase {
    const char* pattern;
    const char* name;
    bool match;
};

TEST(WildcardMatch, FollowsDosRulesOnRootAndExtension)
{
    const MatchCase cases[] = {
        {"*.*", "README", true},       {"*.*", "a.b.c", true},       {"*", "README", true},
        {"*", "A.TXT", false},         {"*.TXT", "a.txt", true},     {"*.TXT", "A.TXT.BAK", false},
        {"A?C", "AXC", true},          {"A?C", "AC", false},         {"A??", "A", true},
        {"A*Z", "ABC", true},          {"?.TXT", "AB.TXT", false},   {"*.T?", "X.T", true},
        {"*.tar.gz", "x.tar.gz", true}, {"*.tar.gz", "x.gz", true},   {"A.", "A", true},
        {"*.*", "..", true},           {"*.BAK", ".BAK", true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(PathComponents, AppliesDotsAndRefusesToClimbAboveTheRoot)
{
    // The current directory \A\B, one string per level, from which relative paths start.
    const std::vector<std::string> cur = {"A", "B"};
    EXPECT_EQ(platform::path_components(cur, "C\\D"), (std::vector<std::string>{"A", "B", "C", "D"}));
    // A leading backslash drops the current directory. Slashes separate like backslashes, "." adds
    // nothing, and the trailing backslash leaves no empty component.
    EXPECT_EQ(platform::path_components(cur, "\\X/./Y\\"), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(platform::path_components(cur, ".."), (std::vector<std::string>{"A"}));
    EXPECT_EQ(platform::path_components(cur, "\\.."), std::nullopt);
    // Two levels can be left but not three: the third ".." makes the whole path invalid instead of
    // stopping at the root.
    EXPECT_EQ(platform::path_components(cur, "..\\..\\.."), std::nullopt);
}

TEST(DosStamp, PacksAndClampsDates)
{
    // The date holds the years since 1980 from bit 9, the month from bit 5 and the day below; here
    // the year field is 25. The time stores seconds in steps of two, so 59 becomes 29 and the odd
    // second is lost.
    const platform::DosStamp s = platform::pack_dos_stamp(2005, 1, 2, 13, 7, 59);
    EXPECT_EQ(s.date, ((2005 - 1980) << 9) | (1 << 5) | 2);
    EXPECT_EQ(s.time, (13 << 11) | (7 << 5) | 29);
    // A year before 1980 clamps the whole stamp to 1 January 1980, midnight: June becomes month 1
    // and noon becomes time 0, not just the year field.
    EXPECT_EQ(platform::pack_dos_stamp(1970, 6, 1, 12, 0, 0).date, (1 << 5) | 1);
    EXPECT_EQ(platform::pack_dos_stamp(1970, 6, 1, 12, 0, 0).time, 0);
}

// The interpreter is built from the services of mem, so mem must stay declared before it: members
// are constructed in this order and destroyed in reverse.
struct SpecFixture : ::testing::Test {
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    void SetUp() override
    {
        mem.file_system.add_drive('C');
        mem.file_system.add_drive('D');
        mem.file_system.add_directory("C:\\WORK");
        mem.file_system.add_directory("D:\\OUT");
        // Each drive has its own current directory, and setting D's does not select D. The tests
        // rely on C staying current, with "x" meaning \WORK and "D:x" meaning \OUT.
        mem.file_system.change_directory({'C', "\\WORK"});
        mem.file_system.change_directory({'D', "\\OUT"});
    }
    // Runs one script statement, passes out along for its value and returns the error code.
    err::Code call(std::string_view text, script::Value& out) { return script::run_statement(in, text, out); }
};

// When ok is false the fields after it are not compared, because the loop moves on once the
// refusal is confirmed.
struct ParseCase {
    const char* spec;
    library::SpecRole role;
    bool ok;
    char drive;
    const char* directory;
    // The part of the file name before its last dot, not a root directory.
    const char* root;
    const char* extension;
    bool root_wild, extension_wild;
};

TEST_F(SpecFixture, ParsesSourcesAndDestinations)
{
    using library::SpecRole;
    // Only the last dot separates the extension, so "archive.tar.gz" gives "archive.tar" and "gz".
    // A source may mix wildcards with letters, as in "a?c.t*", while a destination takes a star
    // only as a whole half: "X*.BAK" and "X.B?K" are refused. An empty spec, a directory without a
    // name and a drive that does not exist are refused too.
    const ParseCase cases[] = {
        {"C:\\DOS\\*.TXT", SpecRole::Source, true, 'C', "\\DOS\\", "*", "TXT", true, false},
        {"a?c.t*", SpecRole::Source, true, 'C', "\\WORK\\", "a?c", "t*", true, true},
        {"D:x.y", SpecRole::Source, true, 'D', "\\OUT\\", "x", "y", false, false},
        {"sub/deep\\n.e", SpecRole::Source, true, 'C', "\\WORK\\sub/deep\\", "n", "e", false, false},
        {"archive.tar.gz", SpecRole::Source, true, 'C', "\\WORK\\", "archive.tar", "gz", false, false},
        {"LongFileName.Markdown", SpecRole::Source, true, 'C', "\\WORK\\", "LongFileName", "Markdown", false, false},
        {"D:\\*.*", SpecRole::Destination, true, 'D', "\\", "*", "*", true, true},
        {"D:\\X*.BAK", SpecRole::Destination, false, 0, "", "", "", false, false},
        {"D:\\X.B?K", SpecRole::Destination, false, 0, "", "", "", false, false},
        {"", SpecRole::Source, false, 0, "", "", "", false, false},
        {"C:\\DIR\\", SpecRole::Source, false, 0, "", "", "", false, false},
        {"Q:x", SpecRole::Source, false, 0, "", "", "", false, false},
    };
    for (const ParseCase& c : cases) {
        auto spec = library::parse_file_spec(in, c.spec, c.role);
        // This must be an ASSERT: the lines below dereference spec, and a wrongly refused row
        // would otherwise pass unnoticed through the continue.
        ASSERT_EQ(spec.has_value(), c.ok) << c.spec;
        if (!spec) continue;
        std::string dir = spec->directory;
        std::string want = c.directory;
        // Only the expected text is converted, so the parser itself has to return backslashes for
        // "sub/deep".
        std::replace(want.begin(), want.end(), '/', '\\');
        EXPECT_EQ(spec->drive, c.drive) << c.spec;
        EXPECT_EQ(dir, want) << c.spec;
        EXPECT_EQ(spec->root, c.root) << c.spec;
        EXPECT_EQ(spec->extension, c.extension) << c.spec;
        EXPECT_EQ(spec->root_wild, c.root_wild) << c.spec;
        EXPECT_EQ(spec->extension_wild, c.extension_wild) << c.spec;
    }
    // Parsing leaves the current drive as it was.
    EXPECT_EQ(mem.file_system.current_drive(), 'C');
}

TEST_F(SpecFixture, MapsFoundNamesOntoTheDestination)
{
    using library::SpecRole;
    // The mapped path carries no drive letter; that stays in the spec. A refused destination
    // yields a text no mapping gives, so the comparison fails readably.
    auto target = [&](const char* dest, const char* found) {
        auto spec = library::parse_file_spec(in, dest, SpecRole::Destination);
        return spec ? library::map_found_name(*spec, found) : std::string("<illegal>");
    };
    // A star takes over the matching half of the found name and literal text replaces it. Without
    // an extension in the destination, the found one is dropped ("*" turns "a.txt" into "a"), and
    // a found name without one gets no trailing dot.
    EXPECT_EQ(target("D:\\*.BAK", "A.TXT"), "\\A.BAK");
    EXPECT_EQ(target("D:\\B.*", "a.txt"), "\\B.txt");
    EXPECT_EQ(target("D:\\*.*", "README"), "\\README");
    EXPECT_EQ(target("D:\\*.*", "a.b.c"), "\\a.b.c");
    EXPECT_EQ(target("D:\\NEW", "a.txt"), "\\NEW");
    EXPECT_EQ(target("D:\\*", "a.txt"), "\\a");
}

TEST_F(SpecFixture, DriveSelectionCodes)
{
    // A character that is no letter is told apart from a letter without a drive, and lower case
    // selects the drive as well.
    EXPECT_EQ(script::select_drive(mem.file_system, '3'), err::LogDiskIllegal);
    EXPECT_EQ(script::select_drive(mem.file_system, 'q'), err::LogDiskNotOnline);
    EXPECT_EQ(script::select_drive(mem.file_system, 'd'), err::None);
    EXPECT_EQ(mem.file_system.current_drive(), 'D');
    platform::MemoryFileSystem empty;
    EXPECT_EQ(script::select_drive(empty, 'C'), err::LogDiskNoDisks);
}

TEST_F(SpecFixture, CopyChecksTheSpaceOfTheDestinationDrive)
{
    mem.file_system.add_file("C:\\WORK\\A.TXT", std::string(1000, 'a'));
    mem.file_system.add_file("C:\\WORK\\B.TXT", std::string(10, 'b'));
    // Two clusters of 512 bytes: A needs 1000 / 512 + 1 = 2, nothing is left for B.
    mem.file_system.set_free_space('D', platform::FreeSpace{2, 1, 512});
    script::Value v;
    // "D:" alone means D's current directory, \OUT, with the names kept. Space is checked file by
    // file: B needs 10 / 512 + 1 = 1 cluster when none remains, and A, already copied, is not
    // taken back.
    EXPECT_EQ(call(R"(filecopy("*.TXT", "D:"))", v), err::CopyMoveNoRoom);
    EXPECT_TRUE(mem.file_system.file_bytes("D:\\OUT\\A.TXT"));
    EXPECT_FALSE(mem.file_system.file_bytes("D:\\OUT\\B.TXT"));
}

TEST(SplitList, RunsOfSeparatorsGiveNoEmptyEntries)
{
    EXPECT_EQ(platform::split_list("  a\t\tb c  ", " \t"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(platform::split_list("*.BAT;*.EXE,,x", " ,;"), (std::vector<std::string>{"*.BAT", "*.EXE", "x"}));
    EXPECT_TRUE(platform::split_list(" \t ", " \t").empty());
}

using Entries = std::vector<std::string>;

TEST(SplitNames, DoubleQuotesHoldSeparatorsAsParsedataReadsWords)
{
    // Quotes may open and close in the middle of an entry, and the pieces join up. Inside them a
    // doubled quote stands for one quote character, and an unclosed quote runs to the end of the
    // text.
    struct Case {
        const char* list;
        Entries entries;
    } cases[] = {
        {R"(a.txt  b.txt)", {"a.txt", "b.txt"}},
        {R"("C:\My Documents\old.txt")", {R"(C:\My Documents\old.txt)"}},
        {R"(C:\"My Documents"\old.txt x)", {R"(C:\My Documents\old.txt)", "x"}},
        {R"("one.txt" "two.txt")", {"one.txt", "two.txt"}},
        {R"("say ""hi"".txt" b)", {R"(say "hi".txt)", "b"}},
        {R"("trailing " next)", {"trailing ", "next"}},
        {R"("left open at the end)", {"left open at the end"}},
        {R"(a "" b)", {"a", "", "b"}}, // a name written empty is an entry: the functions refuse it
        {"\t\"tab\tinside\"\t", {"tab\tinside"}},
        {R"(it's.txt)", {"it's.txt"}}, // apostrophes are characters of names
    };
    for (const Case& c : cases) EXPECT_EQ(platform::split_names(c.list, " \t"), c.entries) << c.list;
    EXPECT_EQ(platform::split_names(R"("a,b;c" d;e)", " ,;"), (Entries{"a,b;c", "d", "e"}));
}

TEST(NameList, TheWholeTextFirstWhenItNamesAnExistingFile)
{
    const std::vector<std::string> existing = {R"(C:\My Documents\old.txt)", "one.txt two.txt", "trailing ", "a b"};
    // Answers whether a text names one existing file; name_list consults it before cutting
    // anything.
    const platform::NamesOne names_one = [&](std::string_view text) {
        return std::find(existing.begin(), existing.end(), text) != existing.end();
    };
    // The text is tried as written, then without its outer blanks, and only then split. Trimming
    // first would turn "trailing " into a different name.
    struct Case {
        const char* list;
        Entries entries;
    } cases[] = {
        {R"(C:\My Documents\old.txt)", {R"(C:\My Documents\old.txt)"}},
        {R"(  C:\My Documents\old.txt  )", {R"(C:\My Documents\old.txt)"}}, // blanks around it aside
        {"one.txt two.txt", {"one.txt two.txt"}},
        {R"("one.txt" "two.txt")", {"one.txt", "two.txt"}}, // the two written apart
        {"one.txt  two.txt", {"one.txt", "two.txt"}},       // names no file: a list
        {"trailing ", {"trailing "}},                       // the name as written first
        {"C:\\My Documents\\*.txt", {"C:\\My", "Documents\\*.txt"}}, // a pattern is never one name
        {"a?b", {"a?b"}},
        {"x y", {"x", "y"}},
        {"  ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::name_list(c.list, " \t", names_one), c.entries) << c.list;
    // Commas and semicolons separate patterns; the whole text still comes first.
    EXPECT_EQ(platform::name_list("a b", " ,;", names_one), (Entries{"a b"}));
    // Only the whole text is tried as a name. "a b;c" names nothing, so it is cut at every
    // separator, although "a b" alone exists.
    EXPECT_EQ(platform::name_list("a b;c", " ,;", names_one), (Entries{"a", "b", "c"}));
}

TEST(QuotedName, ListsGiveEveryNameBackWhole)
{
    // Quotes are added only where a name holds a separator or a quote. For a leading quote this
    // gives three in a row: the opening one and the doubled character.
    struct Case {
        const char* name;
        const char* written;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"two words.txt", R"("two words.txt")"},
        {"trailing ", R"("trailing ")"},
        {"a,b;c", R"("a,b;c")"},
        {"tab\there", "\"tab\there\""},
        {R"(say "hi".txt)", R"("say ""hi"".txt")"},
        {R"("lead)", R"("""lead")"},
        {"\xC3\x9C" "ber", "\xC3\x9C" "ber"},
    };
    std::string list;
    Entries names;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::quoted_name(c.name), c.written) << c.name;
        EXPECT_EQ(platform::unquoted_name(platform::quoted_name(c.name)), c.name) << c.name;
        list += platform::quoted_name(c.name) + " ";
        names.push_back(c.name);
    }
    // The same list must split back under both separator sets, which is why quoted_name also
    // guards commas and semicolons that a blank-separated list would leave alone.
    EXPECT_EQ(platform::split_names(list, " \t"), names);
    EXPECT_EQ(platform::split_names(list, " ,;"), names);
}

TEST(UnquotedName, OnlyAWholeQuotedTextLosesItsQuotes)
{
    // Quotes are removed only if the text begins with one, every quote is closed and the result is
    // a single entry. Otherwise the text comes back unchanged, outer blanks included.
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {R"("My Documents")", "My Documents"},
        {R"(  "C:\My Documents\new.txt"  )", R"(C:\My Documents\new.txt)"},
        {R"("trailing ")", "trailing "},
        {"trailing ", "trailing "},               // no quotes: as written, blanks kept
        {R"(say"hi".txt)", R"(say"hi".txt)"},     // a quote inside a name stays
        {R"("a" "b")", R"("a" "b")"},             // two entries are not one name
        {R"("My Docs"\x.txt)", R"(My Docs\x.txt)"},
        {R"("D:\cut sh)", R"("D:\cut sh)"},     // a quote left open: nothing made up from it
    };
    for (const Case& c : cases) EXPECT_EQ(platform::unquoted_name(c.text), c.name) << c.text;
}

} // namespace
