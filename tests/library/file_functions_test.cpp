// filecopy, filemove, filedelete, filerename, fileexist, filelocate and filesize on real files.
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

using testing_support::HostFilesFixture;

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
    // Target names match existing names ignoring case too: the second copy replaces the first.
    EXPECT_EQ(f.call(R"(filecopy("*.txt", "D:\"))"), 0);
    EXPECT_EQ(f.names("d").size(), 1u);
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
