// The tree scan of a drive over the in-memory file service and over real directories: what is
// shown, in which order, the limits and their warnings, full paths and removing a subtree.
#include "tests/tree/tree_fixture.h"
#include "tree/tree_strings.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace {

using namespace tree_test;
using testing::ElementsAre;
using Lines = std::vector<std::string>;

const std::string DepthWarning = std::string(tree::text::TooDeep) + tree::text::DeeperIgnored;

class TreeScan : public testing::TestWithParam<Backend> {
protected:
    Drive drive{GetParam()};
    tree::DirectoryTree t;
};

INSTANTIATE_TEST_SUITE_P(Drives, TreeScan, testing::Values(Backend::Memory, Backend::Host), backend_name);

TEST_P(TreeScan, OnlyFilesGiveTheRootAlone)
{
    drive.file("A.TXT");
    drive.file("README");
    const Scan s = load(t, drive.file_system());
    EXPECT_TRUE(s.loaded);
    EXPECT_THAT(lines(t), ElementsAre("0 C:\\"));
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_EQ(s.busy_changes, 2); // the hourglass on, then off
}

TEST_P(TreeScan, EachDirectoryInNameOrderInTreeOrder)
{
    for (const char* d : {"A.B", "Zeta", "A", "A/Sub2", "A/Sub1", "A/Sub1/Deep", "alpha", "B"}) drive.dir(d);
    drive.file("A/file.txt");
    load(t, drive.file_system());
    // Byte order: 'A' before 'A.B', capitals before small letters.
    EXPECT_THAT(lines(t), ElementsAre("0 C:\\", "1 C:\\A", "2 C:\\A\\Sub1", "3 C:\\A\\Sub1\\Deep", "2 C:\\A\\Sub2",
                                      "1 C:\\A.B", "1 C:\\B", "1 C:\\Zeta", "1 C:\\alpha"));
    EXPECT_EQ(t.node_count(), 8);
    EXPECT_EQ(t.full_path(t.line_node(3), 0), "\\A\\Sub1\\Deep");
    EXPECT_EQ(t.full_path(0, 'C'), "C:");
    EXPECT_EQ(t.full_path(0, 0), "");
    EXPECT_EQ(t.drive(), 'C');
}

TEST_P(TreeScan, HiddenDirectoriesAreNotShown)
{
    drive.dir(".config");
    drive.dir(".config/inner");
    drive.dir("Seen");
    load(t, drive.file_system());
    EXPECT_THAT(lines(t), ElementsAre("0 C:\\", "1 C:\\Seen"));
}

TEST_P(TreeScan, FifteenLevelsAreShownAndTheLastIsNotRead)
{
    drive.chain(16);
    drive.chain(14, "Other"); // ends at level 15, with nothing below
    const Scan s = load(t, drive.file_system());
    const Lines l = lines(t);
    ASSERT_EQ(l.size(), 1u + 15 + 15);
    EXPECT_EQ(l[15], "15 C:\\L1\\L2\\L3\\L4\\L5\\L6\\L7\\L8\\L9\\L10\\L11\\L12\\L13\\L14\\L15");
    EXPECT_EQ(l[16], "1 C:\\Other");
    EXPECT_EQ(t.node(t.line_node(15)).child, 0);
    // Once for each level-14 directory that met a level-15 one.
    EXPECT_THAT(s.warnings, ElementsAre(DepthWarning, DepthWarning));
}

TEST_P(TreeScan, FourteenLevelsGiveNoWarning)
{
    drive.chain(14);
    const Scan s = load(t, drive.file_system());
    EXPECT_EQ(t.node_count(), 14);
    EXPECT_TRUE(s.warnings.empty());
}

TEST_P(TreeScan, SixtyFourSubdirectoriesAreShownAndRead)
{
    for (int i = 0; i < 64; ++i) drive.dir("D" + std::to_string(100 + i) + "/In");
    const Scan s = load(t, drive.file_system());
    EXPECT_EQ(t.node_count(), 128);
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_EQ(lines(t)[1], "1 C:\\D100");
    EXPECT_EQ(lines(t)[2], "2 C:\\D100\\In");
}

TEST_P(TreeScan, SixtyFiveSubdirectoriesKeepTheFirstSixtyFourFound)
{
    for (int i = 0; i < 65; ++i) drive.dir("D" + std::to_string(164 - i));
    // The first 64 in the order the directory gives them, then sorted.
    std::vector<std::string> found;
    for (const auto& f : drive.file_system().find_for_walk(platform::DosPath{'C', "\\"})) found.push_back(f.name);
    ASSERT_EQ(found.size(), 65u);
    const std::string left_out = found.back();
    found.pop_back();
    std::sort(found.begin(), found.end());

    const Scan s = load(t, drive.file_system());
    EXPECT_THAT(s.warnings, ElementsAre(tree::text::TooManySubdirectories));
    ASSERT_EQ(t.node_count(), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(lines(t)[static_cast<std::size_t>(i + 1)], "1 C:\\" + found[static_cast<std::size_t>(i)]);
    if (GetParam() == Backend::Memory) {
        EXPECT_EQ(left_out, "D100");
    }
}

// 899 directories: 29 with 30 subdirectories each, plus 29 more at the root.
void make_directories(Drive& drive, int count)
{
    int made = 0;
    for (int i = 0; made < count; ++i) {
        const std::string top = "T" + std::to_string(100 + i);
        drive.dir(top);
        ++made;
        for (int j = 0; j < 30 && made < count; ++j, ++made) drive.dir(top + "/S" + std::to_string(100 + j));
    }
}

TEST_P(TreeScan, EightHundredNinetyNineDirectoriesFit)
{
    make_directories(drive, 899);
    const Scan s = load(t, drive.file_system());
    EXPECT_EQ(t.node_count(), 899);
    EXPECT_TRUE(s.warnings.empty());
    const Lines l = lines(t);
    EXPECT_EQ(std::set<std::string>(l.begin(), l.end()).size(), 900u);
}

TEST_P(TreeScan, NineHundredDirectoriesLeaveTheLastFoundOut)
{
    make_directories(drive, 905);
    const Scan s = load(t, drive.file_system());
    EXPECT_EQ(t.node_count(), 899);
    EXPECT_THAT(s.warnings, ElementsAre(tree::text::TooManyDirectories));
    const Lines l = lines(t);
    EXPECT_EQ(std::set<std::string>(l.begin(), l.end()).size(), 900u); // no line shows up twice
    if (GetParam() == Backend::Memory) {
        // T100 ... T128 with their subdirectories are 899; T129 would be the 900th.
        EXPECT_EQ(std::count(l.begin(), l.end(), "2 C:\\T128\\S129"), 1);
        EXPECT_EQ(std::count(l.begin(), l.end(), "1 C:\\T129"), 0);
    }
}

TEST_P(TreeScan, RemovingSubtractsTheSubtree)
{
    for (const char* d : {"A", "B/X", "B/Y", "C"}) drive.dir(d);
    load(t, drive.file_system());
    ASSERT_EQ(t.node_count(), 5);
    // A leaf: 1.
    EXPECT_EQ(t.remove_subtree(t.line_node(1)), 1);
    // The caller subtracts; remove_vanished does it all for a directory with two below it: 3.
    const tree::NodeNumber b = t.line_node(2);
    tree::DirectoryTree t2;
    load(t2, drive.file_system());
    t2.remove_vanished(t2.line_node(2));
    EXPECT_EQ(t2.node_count(), 2);
    EXPECT_THAT(lines(t2), ElementsAre("0 C:\\", "1 C:\\A", "1 C:\\C"));
    EXPECT_EQ(t.node(b).name(), "B");
    // The first subdirectory removed: the parent's first child is the next one.
    t2.remove_vanished(t2.line_node(1));
    EXPECT_THAT(lines(t2), ElementsAre("0 C:\\", "1 C:\\C"));
    EXPECT_EQ(t2.node(t2.line_node(1)).previous, 0);
    // The last one: the root has no subdirectories left.
    t2.remove_vanished(t2.line_node(1));
    EXPECT_THAT(lines(t2), ElementsAre("0 C:\\"));
}

TEST(TreeScanMemory, ADriveThatIsNotReadyLeavesTheTree)
{
    Drive drive(Backend::Memory);
    drive.dir("KEEP");
    tree::DirectoryTree t;
    ASSERT_TRUE(load(t, drive.file_system()).loaded);
    auto& mem = static_cast<platform::MemoryFileSystem&>(drive.file_system());
    mem.add_drive('D');
    const Scan s = load(t, mem, 4); // D has no free space to report
    EXPECT_FALSE(s.loaded);
    EXPECT_EQ(s.busy_changes, 0);
    EXPECT_THAT(lines(t), ElementsAre("0 C:\\", "1 C:\\KEEP"));
    EXPECT_FALSE(load(t, mem, 5).loaded); // no drive E
}

TEST(TreeScanMemory, TheLevelThatMeetsAFullTableKeepsTheOrderFound)
{
    Drive drive(Backend::Memory);
    make_directories(drive, 895);
    // Found as Z, Y, X, W: the table is full at W, so Z, Y, X stay in the order found; the
    // root, which meets no further directory, still orders its own.
    for (const char* d : {"Last/Z", "Last/Y", "Last/X", "Last/W"}) drive.dir(d);
    tree::DirectoryTree t;
    const Scan s = load(t, drive.file_system());
    EXPECT_EQ(t.node_count(), 899);
    const Lines l = lines(t);
    const auto last = std::find(l.begin(), l.end(), "1 C:\\Last");
    ASSERT_NE(last, l.end());
    EXPECT_EQ(*(last + 1), "2 C:\\Last\\Z");
    EXPECT_EQ(*(last + 2), "2 C:\\Last\\Y");
    EXPECT_EQ(*(last + 3), "2 C:\\Last\\X");
    EXPECT_EQ(l[1], "1 C:\\Last"); // 'L' before 'T'
    EXPECT_THAT(s.warnings, ElementsAre(tree::text::TooManyDirectories));
}

TEST(TreeOrder, NextClimbsToTheNearestAncestorWithASibling)
{
    Drive drive(Backend::Memory);
    for (const char* d : {"A/B/C", "D"}) drive.dir(d);
    tree::DirectoryTree t;
    load(t, drive.file_system());
    const tree::NodeNumber c = t.line_node(3);
    EXPECT_EQ(t.node(c).name(), "C");
    EXPECT_EQ(t.next_in_tree_order(c), t.line_node(4));
    EXPECT_EQ(t.next_in_tree_order(t.line_node(4)), 0);
    EXPECT_EQ(t.next_in_tree_order(0), t.line_node(1));
}

} // namespace
