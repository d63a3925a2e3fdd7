// logdisk, dirmake, dirremove, dirchange, dirget, dirhome, otherdir, otherupd, disksize,
// itemizefile and itemizedir on real directories.
#include "browser/listing.h"
#include "platform/split_list.h"
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

using testing_support::HostFilesFixture;

namespace {

TEST(DirGet, RootAndSubdirectoryEndInABackslash)
{
    const auto before = testing_support::fs::current_path();
    HostFilesFixture f;
    f.write("c/Dos/x", "");
    EXPECT_EQ(f.call("dirget()"), 0);
    EXPECT_EQ(f.text(), "C:\\");
    EXPECT_EQ(f.call(R"(dirchange("dos"))"), 0);
    EXPECT_EQ(f.call("dirget()"), 0);
    EXPECT_EQ(f.text(), "C:\\Dos\\"); // the host's letter case
    EXPECT_EQ(f.call("otherdir()"), 0);
    EXPECT_EQ(f.text(), "C:\\Dos\\");
    // Changing the current directory never moves the process's own working directory.
    EXPECT_EQ(testing_support::fs::current_path(), before);
}

TEST(DirChange, BareDriveKeepsThatDrivesDirectory)
{
    HostFilesFixture f;
    f.write("d/One/Two/x", "");
    ASSERT_EQ(f.call(R"(dirchange("D:\one\two"))"), 0);
    // Logging C first makes D a drive that is not current, so the next call shows that a bare "D:"
    // both selects D and keeps \One\Two.
    ASSERT_EQ(f.call(R"(logdisk("c"))"), 0);
    EXPECT_EQ(f.call(R"(dirchange("D:"))"), 0);
    EXPECT_EQ(f.call("dirget()"), 0);
    EXPECT_EQ(f.text(), "D:\\One\\Two\\");
    EXPECT_EQ(f.call(R"(dirchange(".."))"), 0);
    EXPECT_EQ(f.call("dirget()"), 0);
    EXPECT_EQ(f.text(), "D:\\One\\");
    EXPECT_EQ(f.call(R"(dirchange("D:\"))"), 0);
    EXPECT_EQ(f.call("dirget()"), 0);
    EXPECT_EQ(f.text(), "D:\\");
}

TEST(DirChange, FailuresKeepTheCurrentDirectory)
{
    HostFilesFixture f;
    f.write("c/FILE", "");
    EXPECT_EQ(f.call(R"(dirchange("missing"))"), 1031);
    EXPECT_EQ(f.call(R"(dirchange("FILE"))"), 1031);
    // The leading backslash starts at the root, so ".." has nothing to climb to and fails like a
    // missing directory; a drive that is not mapped has its own code, 1028.
    EXPECT_EQ(f.call(R"(dirchange("\.."))"), 1031);
    EXPECT_EQ(f.call(R"(dirchange(""))"), 1031);
    EXPECT_EQ(f.call(R"(dirchange("Q:\"))"), 1028);
    EXPECT_EQ(f.call(R"(logdisk(""))"), 3026);
    EXPECT_EQ(f.call(R"(logdisk("9"))"), 3026);
    EXPECT_EQ(f.call("dirget()"), 0);
    EXPECT_EQ(f.text(), "C:\\");
}

TEST(DirMake, OnAnotherDriveLeavesThatDriveCurrent)
{
    HostFilesFixture f;
    EXPECT_EQ(f.call(R"(dirmake("D:NewDir"))"), 0);
    EXPECT_TRUE(testing_support::fs::is_directory(f.host("d/NewDir")));
    EXPECT_EQ(f.file_system->current_drive(), 'D');
    // This name has no drive, so it is looked up on D, which the first dirmake left current; on C
    // it would not collide with NewDir.
    EXPECT_EQ(f.call(R"(dirmake("newdir"))"), 1029); // exists under another letter case
    EXPECT_EQ(f.call(R"(dirmake("no\such\parent"))"), 1029);
}

TEST(DirRemove, RefusesADirectoryThatStillHoldsFiles)
{
    HostFilesFixture f;
    f.write("c/FULL/x", "");
    testing_support::fs::create_directory(f.host("c/EMPTY"));
    EXPECT_EQ(f.call(R"(dirremove("full"))"), 1030);
    EXPECT_TRUE(f.exists("c/FULL/x"));
    EXPECT_EQ(f.call(R"(dirremove("C:\empty"))"), 0);
    EXPECT_FALSE(f.exists("c/EMPTY"));
    // The current directory of a drive is not removed.
    testing_support::fs::create_directory(f.host("c/HERE"));
    ASSERT_EQ(f.call(R"(dirchange("here"))"), 0);
    // HERE is empty, so 1030 comes from its being the current directory, not from files inside it.
    EXPECT_EQ(f.call(R"(dirremove("\here"))"), 1030);
}

TEST(DiskSize, AddsTheListedDrivesAndSkipsMissingOnes)
{
    HostFilesFixture f;
    ASSERT_EQ(f.call(R"(disksize("C"))"), 0);
    // Kept aside because the next call overwrites f.value.
    const std::int32_t c = f.value.integer;
    EXPECT_GT(c, 0);
    // Q is not mapped and 7 is no drive letter; neither raises an error or adds to the sum, so the
    // total is that of C alone.
    ASSERT_EQ(f.call(R"(disksize("C Q: 7"))"), 0);
    EXPECT_EQ(f.value.integer, c);
}

TEST(Itemize, PatternsListFilesOrDirectoriesInPatternOrder)
{
    HostFilesFixture f;
    f.write("c/WORK/SUB/x", "");
    f.write("c/WORK/B.EXE", "");
    f.write("c/WORK/A.BAT", "");
    f.write("c/WORK/C.BAT", "");
    f.write("c/WORK/.hidden.BAT", "");
    ASSERT_EQ(f.call(R"(dirchange("work"))"), 0);
    ASSERT_EQ(f.call(R"(itemizefile("*.BAT;*.EXE"))"), 0);
    // Within a pattern the names come in the host directory's order.
    std::string files = f.text();
    // Comparing lengths avoids depending on the order of the two .BAT names. Each entry takes 6
    // characters with its space, so three give 18 and the .EXE entry starts at 12. The hidden file
    // would add 12 more, so this also shows it was left out.
    EXPECT_EQ(files.size(), std::string("A.BAT C.BAT B.EXE ").size());
    EXPECT_EQ(files.substr(12), "B.EXE ");
    EXPECT_NE(files.find("A.BAT "), std::string::npos);
    EXPECT_NE(files.find("C.BAT "), std::string::npos);
    ASSERT_EQ(f.call(R"(itemizedir("*"))"), 0);
    std::string dirs = f.text();
    for (const char* name : {". ", ".. ", "SUB "}) EXPECT_NE(dirs.find(name), std::string::npos) << name;
    ASSERT_EQ(f.call(R"(itemizefile("C:\WORK\SUB\*.*"))"), 0);
    EXPECT_EQ(f.text(), "x ");
    ASSERT_EQ(f.call(R"(itemizefile("*.XYZ"))"), 0);
    EXPECT_EQ(f.text(), "");
}

TEST(Itemize, EmptyArgumentListsTheMarkedEntriesOfTheListing)
{
    HostFilesFixture f;
    f.write("c/B.TXT", "");
    f.write("c/A.TXT", "");
    f.write("c/C.TXT", "");
    f.write("c/DIR/x", "");
    // An empty argument reads f.listing instead of searching the disk, so the listing has to be
    // filled before the calls below.
    browser::refresh_listing(f.listing, *f.file_system, f.mem.dialogs, platform::Owner::MainWindow);
    ASSERT_EQ(f.call(R"(itemizefile(""))"), 0);
    EXPECT_EQ(f.text(), ""); // the refresh marks the first entry, a directory
    ASSERT_EQ(f.call(R"(itemizedir(""))"), 0);
    EXPECT_EQ(f.text(), "DIR ");
    // This marks DIR as well, yet itemizefile gives only files, so DIR is missing from the next
    // result.
    for (auto& r : f.listing.records) r.marked = r.name != "B.TXT";
    ASSERT_EQ(f.call(R"(itemizefile(""))"), 0);
    EXPECT_EQ(f.text(), "A.TXT C.TXT ");
    ASSERT_EQ(f.call("currentfile()"), 0);
    EXPECT_EQ(f.text(), "DIR");
}

// A listed name that holds a blank, a separator or a quote comes in double quotes, so that the
// list can be handed to the file functions again and means exactly the names listed.
TEST(Itemize, NamesWithBlanksComeQuotedAndGoBackWhole)
{
    HostFilesFixture f;
    const std::vector<std::string> names = {"plain.txt", "two words.txt", "a,b;c.txt", "say \"hi\".txt", "trailing .txt"};
    for (const std::string& name : names) f.write("c/" + name, "x");
    f.write("c/two", "decoy");
    f.write("c/trailing", "decoy");
    f.write("c/keep.doc", "kept");
    f.write("c/My Documents/inside.txt", "");
    ASSERT_EQ(f.call(R"(itemizefile("*.txt"))"), 0);
    const std::string listed = f.text();
    for (const char* written : {"plain.txt ", "\"two words.txt\" ", "\"a,b;c.txt\" ", "\"say \"\"hi\"\".txt\" ", "\"trailing .txt\" "})
        EXPECT_NE(listed.find(written), std::string::npos) << written << " in " << listed;
    EXPECT_EQ(platform::split_names(listed, " \t").size(), names.size());
    // The whole list back to filedelete: the listed files go, the decoys a split at their
    // blanks would name stay.
    ASSERT_EQ(f.call("filedelete(itemizefile('*.txt'))"), 0);
    EXPECT_EQ(f.names("c"), (std::vector<std::string>{"My Documents", "keep.doc", "trailing", "two"}));
    // A directory named with a blank, as a pattern written whole or quoted.
    ASSERT_EQ(f.call(R"(itemizedir("My Documents"))"), 0);
    EXPECT_EQ(f.text(), "\"My Documents\" ");
    ASSERT_EQ(f.call(R"(itemizefile('"My Documents\*.*";keep.doc'))"), 0);
    EXPECT_EQ(f.text(), "inside.txt keep.doc ");
    // The marked entries of the listing come the same way.
    browser::refresh_listing(f.listing, *f.file_system, f.mem.dialogs, platform::Owner::MainWindow);
    for (auto& r : f.listing.records) r.marked = true;
    ASSERT_EQ(f.call(R"(itemizedir(""))"), 0);
    EXPECT_EQ(f.text(), "\"My Documents\" ");
}

TEST(DirHome, IsTheProgramsDirectoryWithABackslash)
{
    // Y is mapped to the fixture's top directory, which makes the program's bin directory
    // reachable as Y:\bin; C covers only the subdirectory c.
    HostFilesFixture f({{'C', "c"}, {'Y', ""}});
    EXPECT_EQ(f.call("dirhome()"), 0);
    EXPECT_EQ(f.text(), "Y:\\bin\\");
    EXPECT_EQ(f.call("otherupd()"), 0);
    EXPECT_EQ(f.value.integer, 0);
}

} // namespace
