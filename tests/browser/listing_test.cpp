// DirRead, DirSort and the refresh over real directories.
#include "browser/entry_text.h"
#include "browser/listing.h"
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

using testing_support::HostFilesFixture;

namespace {

using Names = std::vector<std::string>;

struct ListingFixture : ::testing::Test {
    HostFilesFixture f;

    Names refresh()
    {
        browser::refresh_listing(f.listing, *f.file_system, f.mem.dialogs, platform::Owner::MainWindow);
        Names out;
        for (std::uint32_t n : f.listing.index) out.push_back(f.listing.records[n].name);
        return out;
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const auto& shown : f.mem.dialogs.shown()) out.push_back(shown.text);
        return out;
    }
};

TEST_F(ListingFixture, EmptyDirectoryHasNoEntries)
{
    EXPECT_EQ(refresh(), Names{});
    EXPECT_EQ(f.listing.current_file_name, "");
    EXPECT_EQ(f.listing.column_width, 0u);
    EXPECT_EQ(f.listing.current_path, "C:\\");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ListingFixture, DirectoriesComeFirstAndHiddenEntriesNever)
{
    f.write("c/sub/x", "");
    f.write("c/Work/x", "");
    f.write("c/.config/x", "");
    f.write("c/.bashrc", "");
    f.write("c/b.txt", "");
    f.write("c/A.TXT", "");
    f.write("c/locked", "");
    f.make_read_only("c/locked");
    ASSERT_EQ(f.call(R"(dirchange("sub"))"), 0);
    EXPECT_EQ(refresh(), Names{"x"}); // a subdirectory lists no "." and ".."
    ASSERT_EQ(f.call(R"(dirchange(".."))"), 0);
    EXPECT_EQ(refresh(), (Names{"Work", "sub", "A.TXT", "b.txt", "locked"}));
    EXPECT_EQ(f.listing.current_file_name, "Work");
    EXPECT_EQ(f.listing.current_file_attributes, platform::attr::Directory);
    EXPECT_EQ(f.listing.records[f.listing.index[0]].marked, 1);
    EXPECT_EQ(f.listing.longest_name, 6u);
}

TEST_F(ListingFixture, SortOrders)
{
    f.write("c/DIR/x", "");
    f.write("c/A.TXT", "12345");
    f.write("c/B.C", "123456789");
    f.write("c/C.TXT", "12345");
    f.write("c/D", "1");
    f.set_time("c/A.TXT", 1990, 5, 1, 10, 0);
    f.set_time("c/B.C", 2001, 5, 1, 10, 0);
    f.set_time("c/C.TXT", 1990, 5, 1, 10, 0);
    f.set_time("c/D", 1999, 5, 1, 10, 0);
    const std::pair<const char*, Names> cases[] = {
        {"name", {"DIR", "A.TXT", "B.C", "C.TXT", "D"}},
        {"size", {"DIR", "B.C", "A.TXT", "C.TXT", "D"}},
        {"kind", {"DIR", "D", "B.C", "A.TXT", "C.TXT"}},
        {"date", {"DIR", "B.C", "D", "A.TXT", "C.TXT"}},
    };
    for (const auto& [sort, order] : cases) {
        ASSERT_EQ(f.call(std::string("setdisplay(\"\", \"") + sort + "\", \"\")"), 0);
        EXPECT_EQ(refresh(), order) << sort;
        EXPECT_EQ(f.listing.current_file_name, "DIR") << sort;
    }
}

TEST_F(ListingFixture, FilespecListsEachPatternAndAllDirectories)
{
    f.write("c/TOOLS/x", "");
    f.write("c/A.EXE", "");
    f.write("c/B.COM", "");
    f.write("c/C.TXT", "");
    ASSERT_EQ(f.call(R"(setdisplay("", "", "*.EXE *.COM"))"), 0);
    EXPECT_EQ(refresh(), (Names{"TOOLS", "A.EXE", "B.COM"}));
    ASSERT_EQ(f.call(R"(setdisplay("", "", "*.EXE,*.EXE"))"), 0);
    EXPECT_EQ(refresh(), (Names{"TOOLS", "A.EXE", "A.EXE"}));
    // A pattern naming another directory lists nothing of it here.
    ASSERT_EQ(f.call(R"(setdisplay("", "", "C:\TOOLS\*.*"))"), 0);
    EXPECT_EQ(refresh(), (Names{"TOOLS"}));
}

TEST_F(ListingFixture, NamesDifferingOnlyInCaseAreBothListed)
{
    f.write("c/readme", "");
    f.write("c/README", "");
    EXPECT_EQ(refresh(), (Names{"README", "readme"}));
}

TEST_F(ListingFixture, HundredAndOneEntriesGrowTheStoresOnce)
{
    for (int i = 0; i < 101; ++i) f.write("c/F" + std::to_string(1000 + i), "");
    EXPECT_EQ(refresh().size(), 101u);
    EXPECT_EQ(f.listing.capacity, 200u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ListingFixture, MemoryRunningOutKeepsTheFirstHundredInOrder)
{
    for (int i = 0; i < 101; ++i) f.write("c/F" + std::to_string(1000 + i), "");
    f.listing.memory_for = [](std::size_t entries) { return entries <= 100; };
    ASSERT_EQ(f.call(R"(setdisplay("", "name", ""))"), 0);
    const Names names = refresh();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Not enough memory to display entire directory S"}));
}

TEST_F(ListingFixture, NoMemoryAtAllGivesAnEmptyListing)
{
    f.write("c/A", "");
    f.listing.memory_for = [](std::size_t) { return false; };
    EXPECT_EQ(refresh(), Names{});
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Not enough memory to display directory A",
                                                 "Unable to lock file display segment for sort"}));
}

TEST_F(ListingFixture, SizesBeyond32BitsShowInTheLongDisplay)
{
    f.write("c/big.img", "");
    testing_support::fs::resize_file(f.host("c/big.img"), 6000000000ull);
    ASSERT_EQ(f.call(R"(setdisplay("long", "", ""))"), 0);
    refresh();
    ASSERT_EQ(f.listing.count(), 1u);
    const std::string text = browser::entry_text(f.listing, f.listing.records[0], script::IntlSettings{});
    EXPECT_EQ(text.substr(0, 25), " big      .img 6000000000");
}

} // namespace
