// filecopy, filemove, filedelete, filerename, fileexist, filelocate and filesize on real files.
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

using testing_support::HostFilesFixture;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

struct WildcardCase {
    const char* id;
    const char* call;
    err::Code error;
    Names after; // names in drive C's root afterwards
};

class WildcardCopy : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardCopy, MapsFoundNamesOntoTheDestination)
{
    const WildcardCase& c = GetParam();
    HostFilesFixture f;
    f.write("c/A.TXT", "a");
    f.write("c/B.TXT", "bb");
    f.write("c/C.DOC", "c");
    f.write("c/README", "r");
    EXPECT_EQ(f.call(c.call), c.error) << c.id;
    EXPECT_EQ(f.names("c"), c.after) << c.id;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WildcardCopy,
    ::testing::Values(
        WildcardCase{"1.1", R"(filecopy("*.TXT", "*.BAK"))", 0, {"A.BAK", "A.TXT", "B.BAK", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"1.2", R"(filecopy("A.TXT", "B.*"))", 0, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"1.3", R"(filecopy("*.TXT", "X.BAK"))", 2004, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"1.4", R"(filecopy("A.*", "Z.BAK"))", 2005, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"1.5", R"(filecopy("a.txt", "*.old"))", 0, {"A.TXT", "A.old", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"1.6", R"(filecopy("README", "*.*"))", 3118, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"1.7", R"(filecopy("README", "COPY.*"))", 0, {"A.TXT", "B.TXT", "C.DOC", "COPY", "README"}},
        WildcardCase{"1.8", R"(filecopy("*.TXT", "X*.BAK"))", 2003, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"1.9", R"(filecopy("*.XYZ", "*.BAK"))", 1006, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"2.1", R"(filerename("*.TXT", "*.BAK"))", 0, {"A.BAK", "B.BAK", "C.DOC", "README"}},
        WildcardCase{"2.2", R"(filerename("A.TXT", "B.*"))", 1025, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"2.3", R"(filerename("C.DOC", "D.*"))", 0, {"A.TXT", "B.TXT", "D.DOC", "README"}},
        WildcardCase{"2.4", R"(filerename("*.TXT", "X.BAK"))", 2022, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"2.5", R"(filerename("A.*", "A.BAK"))", 2023, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"2.6", R"(filerename("C:\A.TXT", "D:\B.TXT"))", 2021, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"2.7", R"(filerename("*.XYZ", "*.BAK"))", 1024, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"2.8", R"(filerename("a.txt", "a.Txt"))", 0, {"B.TXT", "C.DOC", "README", "a.Txt"}},
        WildcardCase{"3.1", R"(filedelete("*.TXT"))", 0, {"C.DOC", "README"}},
        WildcardCase{"3.2", R"(filedelete("*.XYZ"))", 1017, {"A.TXT", "B.TXT", "C.DOC", "README"}},
        WildcardCase{"3.3", R"(filedelete("A.TXT *.XYZ C.DOC"))", 1017, {"B.TXT", "C.DOC", "README"}},
        WildcardCase{"3.4", R"(filedelete(""))", 0, {"A.TXT", "B.TXT", "C.DOC", "README"}}),
    [](const auto& info) {
        std::string id = info.param.id;
        std::replace(id.begin(), id.end(), '.', '_');
        return "case_" + id;
    });

TEST(FileCopy, TrailingBackslashCopiesUnderOwnNamesIntoThatDirectory)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "a");
    f.write("c/B.TXT", "bb");
    f.write("d/keep", "");
    EXPECT_EQ(f.call(R"(filecopy("*.TXT", "D:\"))"), 0);
    EXPECT_EQ(f.names("d"), (Names{"A.TXT", "B.TXT", "keep"}));
    EXPECT_EQ(f.read("d/B.TXT"), "bb");
    EXPECT_EQ(f.file_system->current_drive(), 'C');
}

TEST(FileCopy, CopyKeepsTheSourcesDateAndReplacesAnExistingTarget)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "new text");
    f.set_time("c/A.TXT", 1994, 7, 1, 10, 30);
    f.write("d/A.TXT", "old");
    EXPECT_EQ(f.call(R"(filecopy("A.TXT", "D:\A.TXT"))"), 0);
    EXPECT_EQ(f.read("d/A.TXT"), "new text");
    EXPECT_EQ(testing_support::fs::last_write_time(f.host("d/A.TXT")), testing_support::fs::last_write_time(f.host("c/A.TXT")));
    // No temporary file is left beside the target.
    EXPECT_EQ(f.names("d"), (Names{"A.TXT"}));
}

TEST(FileCopy, OntoItselfFailsBeforeAnythingIsWritten)
{
    // Drive E's root is drive C's directory: C:\A.TXT and E:\A.TXT are one file.
    HostFilesFixture f({{'C', "c"}, {'D', "d"}, {'E', "c"}});
    f.write("c/A.TXT", "keep");
    EXPECT_EQ(f.call(R"(filecopy("A.TXT", "C:\a.txt"))"), 3118);
    EXPECT_EQ(f.call(R"(filemove("A.TXT", "a.txt"))"), 3118);
    EXPECT_EQ(f.call(R"(filecopy("C:\A.TXT", "E:\A.TXT"))"), 3118);
    EXPECT_EQ(f.call(R"(filemove("C:\A.TXT", "E:\"))"), 3118);
    EXPECT_EQ(f.read("c/A.TXT"), "keep");
    EXPECT_EQ(f.names("c"), (Names{"A.TXT"}));
}

TEST(FileCopy, ListStopsAtTheSpecThatMatchesNothing)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "a");
    f.write("c/B.TXT", "b");
    EXPECT_EQ(f.call(R"(filecopy("A.TXT *.XYZ B.TXT", "D:\"))"), 1006);
    EXPECT_EQ(f.names("d"), (Names{"A.TXT"}));
    EXPECT_EQ(f.call(R"(filemove("  A.TXT	 *.XYZ B.TXT ", "D:\"))"), 1006);
    EXPECT_EQ(f.names("c"), (Names{"B.TXT"}));
}

TEST(FileCopy, SpecEntryOfMoreThan257CharactersIsRefused)
{
    HostFilesFixture f;
    const std::string long_spec(258, 'A');
    EXPECT_EQ(f.call("filecopy(\"" + long_spec + "\", \"D:\\\")"), 3117);
    EXPECT_EQ(f.call("filedelete(\"" + long_spec + "\")"), 3115);
    EXPECT_EQ(f.call("filerename(\"" + long_spec + "\", \"X\")"), 3116);
    EXPECT_EQ(f.call("filesize(\"" + long_spec + "\")"), 3114);
}

TEST(FileMove, WithinADriveRenamesAndReplacesTheTarget)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "new");
    f.write("c/SUB/A.TXT", "old");
    EXPECT_EQ(f.call(R"(filemove("A.TXT", "\sub\"))"), 0);
    EXPECT_EQ(f.names("c"), (Names{"SUB"}));
    EXPECT_EQ(f.read("c/SUB/A.TXT"), "new");
}

TEST(FileMove, AcrossDrivesCopiesThenDeletesTheSource)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "moved");
    f.write("c/B.TXT", "too");
    EXPECT_EQ(f.call(R"(filemove("*.TXT", "D:\"))"), 0);
    EXPECT_EQ(f.names("c"), Names{});
    EXPECT_EQ(f.read("d/A.TXT"), "moved");
    EXPECT_EQ(f.read("d/B.TXT"), "too");
}

TEST(FileMove, AcrossDrivesKeepsTheSourceWhenTheTargetCannotBeWritten)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "source");
    f.write("d/A.TXT", "protected");
    f.make_read_only("d/A.TXT");
    EXPECT_EQ(f.call(R"(filemove("A.TXT", "D:\"))"), 3013);
    EXPECT_EQ(f.read("c/A.TXT"), "source");
    EXPECT_EQ(f.read("d/A.TXT"), "protected");
    EXPECT_EQ(f.names("d"), (Names{"A.TXT"}));
}

TEST(FileMove, AcrossDrivesReportsAReadOnlySourceThatCannotBeDeleted)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "source");
    f.make_read_only("c/A.TXT");
    EXPECT_EQ(f.call(R"(filemove("A.TXT", "D:\"))"), 3015);
    EXPECT_EQ(f.read("c/A.TXT"), "source");
    EXPECT_EQ(f.read("d/A.TXT"), "source");
    // The copy of a read-only file is read-only too.
    auto attributes = f.file_system->attributes({'D', "\\A.TXT"});
    ASSERT_TRUE(attributes);
    EXPECT_EQ(*attributes & platform::attr::ReadOnly, platform::attr::ReadOnly);
}

TEST(FileDelete, ReadOnlyFileIsKept)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "a");
    f.write("c/B.TXT", "b");
    f.make_read_only("c/A.TXT");
    EXPECT_EQ(f.call(R"(filedelete("*.TXT"))"), 1018);
    EXPECT_TRUE(f.exists("c/A.TXT"));
}

TEST(FileCopy, HiddenFilesAndDirectoriesAreNeverMatched)
{
    HostFilesFixture f;
    f.write("c/.profile", "hidden");
    f.write("c/DIR/X", "");
    f.write("c/A", "a");
    EXPECT_EQ(f.call(R"(filecopy("*.*", "D:\"))"), 0);
    EXPECT_EQ(f.names("d"), (Names{"A"}));
    EXPECT_EQ(f.call(R"(filecopy(".profile", "D:\"))"), 2002);
}

TEST(FileCopy, ExistingDirectoryAsTargetNameCannotBeCreated)
{
    HostFilesFixture f;
    f.write("c/A.TXT", "a");
    f.write("d/SUB/X", "");
    EXPECT_EQ(f.call(R"(filecopy("A.TXT", "D:\SUB"))"), 3013);
    EXPECT_EQ(f.names("d/SUB"), (Names{"X"}));
}

TEST(FileCopy, ToADeviceWritesTheFilesOneAfterTheOther)
{
    HostFilesFixture f({{'C', "c"}}, {}, {{"LPT1", "printer.out"}});
    f.write("c/A.TXT", "first ");
    f.write("c/B.TXT", "second");
    EXPECT_EQ(f.call(R"(filecopy("A.TXT", "lpt1:"))"), 0);
    EXPECT_EQ(f.call(R"(filecopy("B.TXT", "LPT1"))"), 0);
    EXPECT_EQ(f.read("printer.out"), "first second");
    EXPECT_EQ(f.call(R"(filecopy("A.TXT", "COM1"))"), 3013);
    EXPECT_EQ(f.names("c"), (Names{"A.TXT", "B.TXT"}));
}

TEST(FileCopy, RelativeSpecsNameTheCurrentDirectoryOfTheirDrive)
{
    HostFilesFixture f;
    f.write("c/WORK/SUB/A.TXT", "a");
    f.write("d/OUT/keep", "");
    ASSERT_EQ(f.call(R"(dirchange("\work"))"), 0);
    ASSERT_EQ(f.call(R"(dirchange("D:\out"))"), 0);
    ASSERT_EQ(f.call(R"(logdisk("C"))"), 0);
    EXPECT_EQ(f.call(R"(filecopy("sub\*.txt", "D:"))"), 0);
    EXPECT_EQ(f.names("d/OUT"), (Names{"A.TXT", "keep"}));
}

TEST(FileCopy, NameDifferingOnlyInCaseIsTheSameName)
{
    HostFilesFixture f;
    f.write("c/a.txt", "lower");
    f.write("c/A.TXT", "upper");
    // The exact spelling wins when resolving; the same-name test ignores case.
    EXPECT_EQ(f.call(R"(filesize("A.TXT"))"), 0);
    EXPECT_EQ(f.value.integer, 5);
    EXPECT_EQ(f.call(R"(filecopy("a.txt", "A.TXT"))"), 3118);
    EXPECT_EQ(f.read("c/A.TXT"), "upper");
}

// Two files whose names differ only in letter case never fold into one: a target is matched
// ignoring case only against files that were there before the operation began, never against
// a file the same operation wrote, and a move deletes only sources whose content arrived.
struct CaseCase {
    const char* id;
    const char* call;
    std::vector<std::pair<std::string, std::string>> before; // extra files: path, content
    std::vector<std::pair<std::string, std::string>> after;  // files and contents afterwards
    Names c_after;                                           // names in C's root afterwards
    Names d_bytes = {}; // the contents of D's files, sorted (when the order of the sources decides the names)
};

class CaseVariants : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CaseVariants, NeverCollapse)
{
    const CaseCase& c = GetParam();
    HostFilesFixture f;
    f.write("c/a.txt", "lower");
    f.write("c/A.TXT", "UPPER");
    fs::create_directories(f.host("c/sub"));
    for (const auto& [path, bytes] : c.before) f.write(path, bytes);
    EXPECT_EQ(f.call(c.call), err::None) << c.id;
    for (const auto& [path, bytes] : c.after) {
        EXPECT_TRUE(f.exists(path)) << c.id << " " << path;
        EXPECT_EQ(f.read(path), bytes) << c.id << " " << path;
    }
    EXPECT_EQ(f.names("c"), c.c_after) << c.id;
    if (!c.d_bytes.empty()) {
        Names bytes;
        for (const std::string& name : f.names("d")) bytes.push_back(f.read("d/" + name));
        std::sort(bytes.begin(), bytes.end());
        EXPECT_EQ(bytes, c.d_bytes) << c.id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CaseVariants,
    ::testing::Values(
        CaseCase{"move_to_other_drive", R"(filemove("C:\*.txt", "D:\"))", {}, {{"d/a.txt", "lower"}, {"d/A.TXT", "UPPER"}}, {"sub"}},
        CaseCase{"copy_to_other_drive", R"(filecopy("C:\*.txt", "D:\"))", {}, {{"d/a.txt", "lower"}, {"d/A.TXT", "UPPER"}},
                 {"A.TXT", "a.txt", "sub"}},
        CaseCase{"move_within_drive", R"(filemove("C:\*.txt", "C:\sub\"))", {}, {{"c/sub/a.txt", "lower"}, {"c/sub/A.TXT", "UPPER"}},
                 {"sub"}},
        CaseCase{"copy_within_drive", R"(filecopy("C:\*.txt", "C:\sub\"))", {}, {{"c/sub/a.txt", "lower"}, {"c/sub/A.TXT", "UPPER"}},
                 {"A.TXT", "a.txt", "sub"}},
        // A target that was there before is replaced by the first source that names it; the
        // second source then gets a file of its own.
        CaseCase{"existing_variant", R"(filecopy("C:\*.txt", "D:\"))", {{"d/A.txt", "old"}}, {}, {"A.TXT", "a.txt", "sub"},
                 {"UPPER", "lower"}},
        CaseCase{"rename_both", R"(filerename("C:\*.txt", "*.bak"))", {}, {{"c/a.bak", "lower"}, {"c/A.bak", "UPPER"}},
                 {"A.bak", "a.bak", "sub"}},
        // A name without wildcards means one file: the exact spelling, else the first variant.
        CaseCase{"delete_one", R"(filedelete("C:\a.txt"))", {}, {{"c/A.TXT", "UPPER"}}, {"A.TXT", "sub"}},
        CaseCase{"delete_variant", R"(filedelete("C:\A.txt"))", {}, {{"c/a.txt", "lower"}}, {"a.txt", "sub"}},
        CaseCase{"copy_one", R"(filecopy("C:\A.TXT", "D:\"))", {}, {{"d/A.TXT", "UPPER"}}, {"A.TXT", "a.txt", "sub"}},
        CaseCase{"move_one", R"(filemove("C:\a.txt", "D:\"))", {}, {{"d/a.txt", "lower"}, {"c/A.TXT", "UPPER"}}, {"A.TXT", "sub"}},
        CaseCase{"rename_one", R"(filerename("C:\a.txt", "b.txt"))", {}, {{"c/b.txt", "lower"}, {"c/A.TXT", "UPPER"}},
                 {"A.TXT", "b.txt", "sub"}}),
    [](const auto& info) { return std::string(info.param.id); });

// Letter case of UTF-8 names is ignored by Unicode's simple case folding, in the same ways: a
// name without wildcards means one file, wildcards take whole characters, and variants that
// differ only in letter case stay two files.
INSTANTIATE_TEST_SUITE_P(
    Utf8, CaseVariants,
    ::testing::Values(
        CaseCase{"delete_folded", "filedelete(\"C:\\CAF\xC3\x89.TXT\")", {{"c/caf\xC3\xA9.txt", "cafe"}}, {},
                 {"A.TXT", "a.txt", "sub"}},
        CaseCase{"delete_wildcard_character", "filedelete(\"C:\\CAF?.TXT\")", {{"c/caf\xC3\xA9.txt", "cafe"}}, {},
                 {"A.TXT", "a.txt", "sub"}},
        CaseCase{"copy_folded_keeps_the_host_spelling", "filecopy(\"\xC3\x9C" "BERWEISUNG.PDF\", \"D:\\\")",
                 {{"c/\xC3\x9C" "berweisung.pdf", "pdf"}}, {{"d/\xC3\x9C" "berweisung.pdf", "pdf"}},
                 {"A.TXT", "a.txt", "sub", "\xC3\x9C" "berweisung.pdf"}},
        CaseCase{"move_variants_to_other_drive", "filemove(\"C:\\*.\xC3\xB6l\", \"D:\\\")",
                 {{"c/x.\xC3\xB6l", "small"}, {"c/X.\xC3\x96L", "CAPITAL"}},
                 {{"d/x.\xC3\xB6l", "small"}, {"d/X.\xC3\x96L", "CAPITAL"}}, {"A.TXT", "a.txt", "sub"}},
        CaseCase{"delete_one_variant", "filedelete(\"C:\\X.\xC3\xB6l\")", {{"c/x.\xC3\xB6l", "small"}, {"c/X.\xC3\x96L", "CAPITAL"}},
                 {{"c/x.\xC3\xB6l", "small"}}, {"A.TXT", "a.txt", "sub", "x.\xC3\xB6l"}},
        CaseCase{"rename_folded", "filerename(\"C:\\X.\xC3\x96L\", \"\xC3\x9F.\xC3\xB6l\")", {{"c/x.\xC3\xB6l", "small"}},
                 {{"c/\xC3\x9F.\xC3\xB6l", "small"}}, {"A.TXT", "a.txt", "sub", "\xC3\x9F.\xC3\xB6l"}}),
    [](const auto& info) { return std::string(info.param.id); });

// The one-name functions pick one file of several case variants.
TEST(OneName, SizeAndExistenceOfOneVariant)
{
    HostFilesFixture f;
    f.write("c/a.txt", "lower");
    f.write("c/A.TXT", "UPPER!");
    EXPECT_EQ(f.call(R"(filesize("a.txt"))"), 0);
    EXPECT_EQ(f.value.integer, 5);
    EXPECT_EQ(f.call(R"(filesize("A.TXT"))"), 0);
    EXPECT_EQ(f.value.integer, 6);
    EXPECT_EQ(f.call(R"(filesize("A.txt"))"), 0); // no exact match: the first in byte order
    EXPECT_EQ(f.value.integer, 6);
    EXPECT_EQ(f.call(R"(filelocate("a.TXT"))"), 0);
    EXPECT_EQ(f.text(), "C:\\A.TXT");
}

// A trailing dot is part of a name: "q." is copied as "q.", never onto "q".
TEST(FileCopy, TrailingDotIsPartOfTheName)
{
    HostFilesFixture f;
    f.write("c/q.", "dotted");
    f.write("c/q", "plain");
    f.write("d/q", "unrelated");
    EXPECT_EQ(f.call(R"(filecopy("C:\q.", "D:\"))"), err::None);
    EXPECT_EQ(f.read("d/q."), "dotted");
    EXPECT_EQ(f.read("d/q"), "unrelated");
    EXPECT_EQ(f.call(R"(filecopy("C:\q", "D:\r."))"), err::None);
    EXPECT_EQ(f.read("d/r."), "plain");
    fs::create_directories(f.host("d/sub"));
    EXPECT_EQ(f.call(R"(filecopy("C:\*.*", "D:\sub\"))"), err::None);
    EXPECT_EQ(f.names("d/sub"), (Names{"q", "q."}));
    // "*." asks for names without extension.
    f.write("c/x.txt", "x");
    EXPECT_EQ(f.call(R"(filecopy("C:\x.txt", "D:\*."))"), err::None);
    EXPECT_EQ(f.read("d/x"), "x");
}

// No list acts on a name nobody wrote. The drive holds the file a script names with a blank
// and the two decoys a split at that blank would name; a name that equals a list of two others
// is that one name; quoted entries are names, and a real list still acts on each of its names.
struct ListRuleCase {
    const char* id;
    const char* call;
    err::Code error;
    Names root;      // names in C's root afterwards
    Names documents; // names in C:\My Documents afterwards
};

class ListRule : public ::testing::TestWithParam<ListRuleCase> {};

TEST_P(ListRule, ActsOnTheNamesWrittenOnly)
{
    const ListRuleCase& c = GetParam();
    HostFilesFixture f;
    f.write("c/My Documents/old.txt", "named");
    f.write("c/My", "decoy");
    f.write("c/Documents/old.txt", "decoy");
    for (const char* name : {"one.txt", "two.txt", "one.txt two.txt"}) f.write(std::string("c/") + name, name);
    EXPECT_EQ(f.call(c.call), c.error) << c.id;
    EXPECT_EQ(f.names("c"), c.root) << c.id;
    EXPECT_EQ(f.names("c/My Documents"), c.documents) << c.id;
    EXPECT_EQ(f.names("c/Documents"), Names{"old.txt"}) << c.id;
}

const Names AllRoot = {"Documents", "My", "My Documents", "one.txt", "one.txt two.txt", "two.txt"};

INSTANTIATE_TEST_SUITE_P(
    Files, ListRule,
    ::testing::Values(
        ListRuleCase{"delete_unquoted_name_with_a_blank", R"(filedelete('C:\My Documents\old.txt'))", 0, AllRoot, {}},
        ListRuleCase{"delete_quoted_name", R"(filedelete('"C:\My Documents\old.txt"'))", 0, AllRoot, {}},
        ListRuleCase{"delete_quoted_part", R"(filedelete('C:\"My Documents"\old.txt'))", 0, AllRoot, {}},
        ListRuleCase{"delete_with_blanks_around", "filedelete('  C:\\My Documents\\old.txt\t')", 0, AllRoot, {}},
        ListRuleCase{"delete_the_name_equal_to_a_list", R"(filedelete('one.txt two.txt'))", 0,
                     {"Documents", "My", "My Documents", "one.txt", "two.txt"}, {"old.txt"}},
        ListRuleCase{"delete_a_list_of_two_quoted", R"(filedelete('"one.txt" "two.txt"'))", 0,
                     {"Documents", "My", "My Documents", "one.txt two.txt"}, {"old.txt"}},
        ListRuleCase{"delete_a_list_of_three", R"(filedelete('one.txt "C:\My Documents\old.txt" two.txt'))", 0,
                     {"Documents", "My", "My Documents", "one.txt two.txt"}, {}},
        ListRuleCase{"delete_a_list_naming_no_file_whole", R"(filedelete('one.txt  two.txt'))", 0,
                     {"Documents", "My", "My Documents", "one.txt two.txt"}, {"old.txt"}},
        // A pattern in a directory whose name holds a blank: the directory is not cut at it.
        ListRuleCase{"delete_a_pattern_in_a_directory_with_a_blank", R"(filedelete('C:\My Documents\*.txt'))", 0, AllRoot, {}},
        ListRuleCase{"delete_a_quoted_pattern", R"(filedelete('"C:\My Documents\*.txt"'))", 0, AllRoot, {}},
        ListRuleCase{"delete_a_list_of_patterns", R"(filedelete('*.txt C:\My'))", 0, {"Documents", "My Documents"}, {"old.txt"}},
        ListRuleCase{"delete_an_empty_quoted_name", R"(filedelete('""'))", err::DeleteNameIllegal, AllRoot, {"old.txt"}},
        ListRuleCase{"copy_quoted_to_a_quoted_name", R"(filecopy('"My Documents\old.txt"', '"C:\My Documents\new copy.txt"'))", 0,
                     AllRoot, {"new copy.txt", "old.txt"}},
        ListRuleCase{"move_to_a_name_with_a_blank", R"(filemove('C:\My Documents\old.txt', 'C:\new name.txt'))", 0,
                     {"Documents", "My", "My Documents", "new name.txt", "one.txt", "one.txt two.txt", "two.txt"}, {}},
        ListRuleCase{"rename_quoted_to_quoted", R"(filerename('"one.txt two.txt"', '"three and four.txt"'))", 0,
                     {"Documents", "My", "My Documents", "one.txt", "three and four.txt", "two.txt"}, {"old.txt"}},
        ListRuleCase{"rename_unquoted_name_with_a_blank", R"(filerename('My Documents\old.txt', '\My Documents\older.txt'))",
                     0, AllRoot, {"older.txt"}}),
    [](const auto& info) { return std::string(info.param.id); });

// The names "filesize", "fileexist", "filelocate" and the directory functions are given.
TEST(ListRule, SizesExistenceAndDirectoriesOfNamesWithBlanks)
{
    HostFilesFixture f;
    f.write("c/two words.txt", "12345");
    f.write("c/two", "1");
    f.write("c/words.txt", "12");
    f.write("c/a", "123");
    EXPECT_EQ(f.call(R"(filesize('two words.txt'))"), 0);
    EXPECT_EQ(f.value.integer, 5);
    EXPECT_EQ(f.call(R"(filesize('"two words.txt" a'))"), 0);
    EXPECT_EQ(f.value.integer, 8);
    EXPECT_EQ(f.call(R"(filesize('two  words.txt'))"), 0); // names no file whole: two names
    EXPECT_EQ(f.value.integer, 3);
    EXPECT_EQ(f.call(R"(fileexist('"two words.txt"'))"), 0);
    EXPECT_EQ(f.value.integer, 1);
    EXPECT_EQ(f.call(R"(filelocate('"TWO WORDS.TXT"'))"), 0);
    EXPECT_EQ(f.text(), "C:\\two words.txt");
    EXPECT_EQ(f.call(R"(dirmake('"New Folder"'))"), 0);
    EXPECT_TRUE(fs::is_directory(f.host("c/New Folder")));
    EXPECT_EQ(f.call(R"(dirchange('"new folder"'))"), 0);
    EXPECT_EQ(f.call("dirget()"), 0);
    EXPECT_EQ(f.text(), "C:\\New Folder\\");
    EXPECT_EQ(f.call(R"(dirchange('\'))"), 0);
    EXPECT_EQ(f.call(R"(dirremove('New Folder'))"), 0);
    EXPECT_FALSE(fs::exists(f.host("c/New Folder")));
}

TEST(FileSize, SumsTheListAndGivesZeroOnAMissingFile)
{
    HostFilesFixture f;
    f.write("c/A", "12345");
    f.write("c/B", "123");
    EXPECT_EQ(f.call(R"(filesize("A B"))"), 0);
    EXPECT_EQ(f.value.integer, 8);
    EXPECT_EQ(f.call(R"(filesize("A MISSING"))"), 3112);
    EXPECT_EQ(f.value.integer, 0);
}

TEST(FileExist, SearchesTheCurrentDirectoryTheProgramDirectoryAndThePath)
{
    HostFilesFixture f({{'C', "c"}, {'Z', ""}}, {"tools"});
    f.write("c/HERE.TXT", "");
    f.write("bin/OWN.INI", "");
    f.write("tools/tool", "");
    EXPECT_EQ(f.call(R"(filelocate("here.txt"))"), 0);
    EXPECT_EQ(f.text(), "C:\\HERE.TXT");
    EXPECT_EQ(f.call(R"(filelocate("own.ini"))"), 0);
    EXPECT_EQ(f.text(), "Z:\\bin\\OWN.INI");
    EXPECT_EQ(f.call(R"(filelocate("tool"))"), 0);
    EXPECT_EQ(f.text(), "Z:\\tools\\tool");
    EXPECT_EQ(f.call(R"(filelocate("Z:\tools\TOOL"))"), 0);
    EXPECT_EQ(f.text(), "Z:\\tools\\tool");
    EXPECT_EQ(f.call(R"(filelocate("nothing"))"), 0);
    EXPECT_EQ(f.text(), "");
    EXPECT_EQ(f.call(R"(fileexist("tool"))"), 0);
    EXPECT_EQ(f.value.integer, 1);
    EXPECT_EQ(f.call(R"(fileexist("nothing"))"), 0);
    EXPECT_EQ(f.value.integer, 0);
}

} // namespace

namespace {

// Runs f(), failing the test instead of hanging when it blocks (a named pipe opened for reading).
template <typename F>
void within_seconds(int seconds, F f)
{
    auto done = std::async(std::launch::async, f);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(seconds)), std::future_status::ready) << "blocked";
    done.get();
}

} // namespace

// Only regular files take part: a named pipe, a socket-like special file or a link to a device
// is passed over by wildcards and refused by name, and nothing ever blocks on one.
TEST(SpecialFiles, AreNeverOpenedOrCopied)
{
    HostFilesFixture f;
    f.write("c/plain.txt", "plain");
    ASSERT_EQ(::mkfifo(f.host("c/pipe.txt").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", f.host("c/zero.txt"));
    within_seconds(10, [&] {
        EXPECT_EQ(f.call(R"(filecopy("C:\*.*", "D:\"))"), err::None);
        EXPECT_EQ(f.names("d"), (Names{"plain.txt"}));
        EXPECT_NE(f.call(R"(filesize("pipe.txt"))"), err::None);
        EXPECT_NE(f.call(R"(filesize("zero.txt"))"), err::None);
        EXPECT_NE(f.call(R"(filecopy("C:\pipe.txt", "D:\"))"), err::None);
        EXPECT_NE(f.call(R"(filecopy("C:\zero.txt", "D:\"))"), err::None);
        EXPECT_EQ(f.call(R"(fileexist("pipe.txt"))"), err::None);
        EXPECT_EQ(f.value.integer, 0);
        EXPECT_EQ(f.call(R"(filemove("C:\*.txt", "D:\"))"), err::None);
    });
    within_seconds(10, [&] {
        EXPECT_NE(f.call(R"(filedelete("C:\*.txt"))"), err::None); // no regular file is left to match
        EXPECT_NE(f.call(R"(filerename("C:\pipe.txt", "other.txt"))"), err::None);
        EXPECT_NE(f.call(R"(filedelete("C:\pipe.txt"))"), err::None);
    });
    EXPECT_EQ(f.names("c"), (Names{"pipe.txt", "zero.txt"}));
    EXPECT_EQ(f.names("d"), (Names{"plain.txt"}));
}

// A copy's new target gets the source's permission bits less the umask; a replaced target keeps
// its own mode. A move across file systems keeps them too (it is a copy).
TEST(FileCopy, KeepsTheSourcesMode)
{
    HostFilesFixture f;
    const mode_t old_mask = ::umask(022);
    f.write("c/private.txt", "secret");
    f.write("c/tool", "#!/bin/sh\n");
    f.write("d/kept", "old");
    fs::permissions(f.host("c/private.txt"), fs::perms(0600));
    fs::permissions(f.host("c/tool"), fs::perms(04777));
    fs::permissions(f.host("d/kept"), fs::perms(0640));
    EXPECT_EQ(f.call(R"(filecopy("C:\private.txt", "D:\"))"), err::None);
    EXPECT_EQ(f.call(R"(filecopy("C:\tool", "D:\"))"), err::None);
    EXPECT_EQ(f.call(R"(filecopy("C:\tool", "D:\kept"))"), err::None);
    ::umask(old_mask);
    EXPECT_EQ(fs::status(f.host("d/private.txt")).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(f.host("d/tool")).permissions(), fs::perms(0755)); // umask 022, no set-user-id
    EXPECT_EQ(fs::status(f.host("d/kept")).permissions(), fs::perms(0640));
    EXPECT_EQ(f.read("d/kept"), "#!/bin/sh\n");
}

// A copy killed half way leaves nothing in the target directory: the data goes to an anonymous
// file that gets its name only when complete. A temporary file of the copy's naming that no live
// process holds (left by an older or interrupted copy) goes when the next operation reads that
// directory; one a live copy holds stays.
TEST(FileCopy, KilledCopyLeavesNothingAndLeftoversAreRemoved)
{
    HostFilesFixture f;
    f.write("c/big.bin", std::string(1 << 20, 'b'));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto to = f.file_system->create_file({'D', "\\big.bin"});
        if (to) to->write(std::string(1 << 20, 'x').data(), 1 << 20);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(f.names("d"), Names{});

    f.write("d/.bl-copy-0123456789ab", "stale");
    f.write("d/.bl-copy-a1b2c3d4e5f6", "live");
    f.write("d/.bl-copy", "not of our naming");
    f.write("d/.bl-copy-notes", "the user's");
    const int live = ::open(f.host("d/.bl-copy-a1b2c3d4e5f6").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    EXPECT_EQ(f.call(R"(filecopy("C:\big.bin", "D:\"))"), err::None);
    ::close(live);
    EXPECT_EQ(f.names("d"), (Names{".bl-copy", ".bl-copy-a1b2c3d4e5f6", ".bl-copy-notes", "big.bin"}));
}
