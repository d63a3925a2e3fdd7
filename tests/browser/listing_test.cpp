// DirRead, DirSort and the refresh over real directories.
#include "browser/entry_text.h"
#include "browser/listing.h"
#include "library/entry_launcher.h"
#include "platform/memory_dialogs.h"
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

using testing_support::HostFilesFixture;

namespace {

using Names = std::vector<std::string>;

struct ListingFixture : ::testing::Test {
    HostFilesFixture f;

    // Refreshes the way the program does and returns the names in display order. They are fetched
    // through the index, because the sort orders the index; a record listed twice appears twice.
    Names refresh()
    {
        browser::refresh_listing(f.listing, *f.file_system, f.mem.dialogs, platform::Owner::MainWindow);
        Names out;
        for (std::uint32_t n : f.listing.index) out.push_back(f.listing.records[n].name);
        return out;
    }
    // The texts of all message boxes shown since the test began, in order. They add up over
    // several refreshes, so an empty result covers every refresh before it.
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

// Below a drive's root even an empty directory lists "." and "..", and ".." leads back up,
// never above the root.
TEST_F(ListingFixture, AnEmptySubdirectoryListsTheWayUp)
{
    std::filesystem::create_directories(f.host("c/Work/Empty"));
    library::EntryLauncher launcher(*f.in);
    ASSERT_EQ(f.call(R"(dirchange("Work\Empty"))"), 0);
    EXPECT_EQ(refresh(), (Names{".", ".."}));
    EXPECT_EQ(f.listing.current_path, "C:\\Work\\Empty");
    EXPECT_EQ(f.listing.current_file_attributes, platform::attr::Directory);
    // The longest name here is "..", with two characters. The root in the test above has no
    // entries at all and a width of 0.
    EXPECT_EQ(f.listing.column_width, 2u);

    // Launching a directory changes the working directory but not the listing, so a refresh has to
    // follow before the names and the path are compared.
    launcher.launch(platform::show::Normal, "..", browser::EntryKind::Directory);
    EXPECT_EQ(refresh(), (Names{".", "..", "Empty"}));
    EXPECT_EQ(f.listing.current_path, "C:\\Work");
    launcher.launch(platform::show::Normal, ".", browser::EntryKind::Directory);
    // No refresh has run since ".", so the working directory itself is asked. Opening "." has to
    // leave it where it was.
    EXPECT_EQ(f.workdir->current(), "C:\\Work");
    launcher.launch(platform::show::Normal, "..", browser::EntryKind::Directory);
    EXPECT_EQ(refresh(), Names{"Work"}); // the root lists neither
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
    EXPECT_EQ(refresh(), (Names{".", "..", "x"})); // a subdirectory lists "." and "..", the root not
    ASSERT_EQ(f.call(R"(dirchange(".."))"), 0);
    // Within the directories and within the files, capitals come before small letters, as in
    // ASCII: Work before sub, A.TXT before b.txt. The read-only file is listed like any other, and
    // the two names starting with a dot are left out.
    EXPECT_EQ(refresh(), (Names{"Work", "sub", "A.TXT", "b.txt", "locked"}));
    EXPECT_EQ(f.listing.current_file_name, "Work");
    EXPECT_EQ(f.listing.current_file_attributes, platform::attr::Directory);
    EXPECT_EQ(f.listing.records[f.listing.index[0]].marked, 1);
    // Six is the length of "locked"; the hidden names, two of which are longer, are not measured.
    EXPECT_EQ(f.listing.longest_name, 6u);
}

TEST_F(ListingFixture, SortOrders)
{
    f.write("c/DIR/x", "");
    f.write("c/A.TXT", "12345");
    f.write("c/B.C", "123456789");
    f.write("c/C.TXT", "12345");
    f.write("c/D", "1");
    // A.TXT and C.TXT share both size and time, so the size, kind and date orders all have to fall
    // back on the name between them.
    f.set_time("c/A.TXT", 1990, 5, 1, 10, 0);
    f.set_time("c/B.C", 2001, 5, 1, 10, 0);
    f.set_time("c/C.TXT", 1990, 5, 1, 10, 0);
    f.set_time("c/D", 1999, 5, 1, 10, 0);
    // Size and date put the largest and the newest first, while kind runs upwards with a missing
    // extension before all others: D, then .C, then .TXT. The directory leads each order, whatever
    // its own size or date.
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
    // Each pattern is searched in turn and its matches are appended without a look at earlier
    // ones, so naming a pattern twice lists the file twice. Directories do not depend on the
    // patterns and appear once. A blank and a comma both separate patterns.
    ASSERT_EQ(f.call(R"(setdisplay("", "", "*.EXE,*.EXE"))"), 0);
    EXPECT_EQ(refresh(), (Names{"TOOLS", "A.EXE", "A.EXE"}));
    // A pattern naming another directory lists nothing of it here.
    ASSERT_EQ(f.call(R"(setdisplay("", "", "C:\TOOLS\*.*"))"), 0);
    EXPECT_EQ(refresh(), (Names{"TOOLS"}));
}

TEST_F(ListingFixture, NamesDifferingOnlyInCaseAreBothListed)
{
    // This needs a host file system that tells letter case apart. Otherwise the second write would
    // hit the first file and one name would be left.
    f.write("c/readme", "");
    f.write("c/README", "");
    EXPECT_EQ(refresh(), (Names{"README", "readme"}));
}

TEST_F(ListingFixture, HundredAndOneEntriesGrowTheStoresOnce)
{
    for (int i = 0; i < 101; ++i) f.write("c/F" + std::to_string(1000 + i), "");
    EXPECT_EQ(refresh().size(), 101u);
    // The stores hold 100 entries at first, and the 101st makes them grow to 200.
    EXPECT_EQ(f.listing.capacity, 200u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ListingFixture, MemoryRunningOutKeepsTheFirstHundredInOrder)
{
    for (int i = 0; i < 101; ++i) f.write("c/F" + std::to_string(1000 + i), "");
    // Memory for 100 entries is granted and for more is refused, so the first store succeeds and
    // the growth needed for the 101st file fails.
    f.listing.memory_for = [](std::size_t entries) { return entries <= 100; };
    ASSERT_EQ(f.call(R"(setdisplay("", "name", ""))"), 0);
    const Names names = refresh();
    ASSERT_EQ(names.size(), 100u);
    // The host may hand out the files in any order, so which of the 101 is left out is not fixed.
    // The test therefore checks the number and that the names kept were still sorted.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Not enough memory to display entire directory S"}));
}

TEST_F(ListingFixture, NoMemoryAtAllGivesAnEmptyListing)
{
    f.write("c/A", "");
    f.listing.memory_for = [](std::size_t) { return false; };
    EXPECT_EQ(refresh(), Names{});
    // Two boxes in this order: the read reports that it got no store at all, and the sort that
    // follows reports that it has nothing to lock.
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
    // A size normally ends at the 23rd character. These ten digits run to the 25th, so a large
    // number is written in full and pushes the date to the right, not cut off.
    EXPECT_EQ(text.substr(0, 25), " big      .img 6000000000");
}

// A listing read for names only (SHORT in NAME order) reads the date, time, size and read-only
// bit of its entries when they are shown or sorted by; they are then exactly what a listing that
// read everything (LONG) shows.
TEST_F(ListingFixture, NamesOnlyListingShowsTheSameLongTextsOnceRead)
{
    f.write("c/SUB/x", "");
    f.write("c/BIG.DAT", std::string(5000, 'b'));
    f.write("c/small.txt", "12");
    f.write("c/locked", "abc");
    f.make_read_only("c/locked");
    f.set_time("c/BIG.DAT", 2005, 1, 2, 13, 4);
    f.set_time("c/small.txt", 1999, 12, 31, 23, 59);
    f.set_time("c/SUB", 1991, 3, 4, 5, 6);
    // Both links are relative to their own directory. The first leads to a file and is listed with
    // what that file shows; the second leads nowhere and is left out of the listing.
    testing_support::fs::create_symlink("BIG.DAT", f.host("c/link.dat"));
    testing_support::fs::create_symlink("missing", f.host("c/dangling"));
    const script::IntlSettings intl;
    // Reads the details of each entry before formatting it, which gives a names-only listing the
    // same chance as a full one. The attributes are added as a number so that the read-only bit is
    // compared as well.
    auto texts = [&] {
        std::vector<std::string> out;
        for (std::uint32_t n : f.listing.index) {
            browser::FileRecord& r = f.listing.records[n];
            browser::read_details(f.listing, r);
            out.push_back(browser::long_entry_text(r, intl) + " " + std::to_string(r.attributes));
        }
        return out;
    };
    ASSERT_EQ(f.call(R"(setdisplay("long", "", ""))"), 0);
    const Names order = refresh();
    EXPECT_EQ(order, (Names{"SUB", "BIG.DAT", "link.dat", "locked", "small.txt"}));
    const auto eager = texts();
    ASSERT_EQ(f.call(R"(setdisplay("short", "", ""))"), 0);
    EXPECT_EQ(refresh(), order);
    // Checks that the short listing really skipped the details. If it had read them, the
    // comparison with the full listing below would prove nothing about reading them later.
    std::size_t unread = 0;
    for (const auto& r : f.listing.records) unread += !r.details;
    EXPECT_EQ(unread, 4u); // all but the link, whose status tells what it names
    // LONG before the next refresh (a repaint during a menu command after "setdisplay").
    f.listing.display_type = browser::DisplayType::Long;
    EXPECT_EQ(texts(), eager);
}

// The SIZE and DATE orders need what a names-only read left out: DirSort reads it first.
TEST_F(ListingFixture, SizeAndDateOrdersAfterANamesOnlyReadSortByTheRealValues)
{
    // Sizes and dates are chosen so that neither order matches the name order. Were the sort to
    // run on unread values, all would tie and come out as A, B, C.
    f.write("c/A", "1");
    f.write("c/B", std::string(300, 'b'));
    f.write("c/C", std::string(20, 'c'));
    f.set_time("c/A", 2010, 1, 1, 0, 0);
    f.set_time("c/B", 1990, 1, 1, 0, 0);
    f.set_time("c/C", 2000, 1, 1, 0, 0);
    EXPECT_EQ(refresh(), (Names{"A", "B", "C"}));
    const std::pair<browser::SortOrder, Names> cases[] = {
        {browser::SortOrder::Size, {"B", "C", "A"}},
        {browser::SortOrder::Date, {"A", "C", "B"}},
    };
    for (const auto& [sort, want] : cases) {
        f.listing.requested_sort = sort;
        // DirSort runs directly on the listing already in memory, without a new read of the
        // directory, so it has to fetch the missing sizes and dates itself.
        browser::DirSort(f.listing, f.mem.dialogs, platform::Owner::MainWindow);
        Names got;
        for (std::uint32_t n : f.listing.index) got.push_back(f.listing.records[n].name);
        EXPECT_EQ(got, want) << static_cast<int>(sort);
    }
}

// Details are read as the entry is when shown: a file that grew shows its new size, one
// removed since the read keeps its place and shows size 0 and 1980-01-01 00:00.
TEST_F(ListingFixture, DetailsReadLateShowTheEntryAsItIsNow)
{
    f.write("c/grown.txt", "1");
    f.write("c/gone.txt", "12345");
    refresh();
    // Both changes come after the refresh and before the details are read, and no refresh follows.
    // The listing therefore still holds both names while the disk has changed.
    f.write("c/grown.txt", std::string(4321, 'g'));
    testing_support::fs::remove(f.host("c/gone.txt"));
    ASSERT_EQ(f.call(R"(setdisplay("long", "", ""))"), 0);
    const script::IntlSettings intl;
    std::vector<std::string> shown;
    for (std::uint32_t n : f.listing.index) {
        browser::read_details(f.listing, f.listing.records[n]);
        shown.push_back(browser::entry_text(f.listing, f.listing.records[n], intl).substr(0, 42));
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], " gone     .txt        0   1/01/80  12:00AM");
    // The comparison stops after the size, at character 23, because the file was just written and
    // its date and time are those of the test run.
    EXPECT_EQ(shown[1].substr(0, 23), " grown    .txt     4321");
}

// The order of each sort written out plainly as a tuple per entry (smaller first), and the
// exchange sort the order is defined by: DirSort must give exactly this order for random
// listings of every order, with ties in every key, sizes past 4 GiB and names with 8-bit bytes.
using RefKey = std::tuple<int, std::int64_t, std::int64_t, std::string>;

// Directories get 0 and files 1 as the first part, so they come first in every order. The name is
// the last part and settles ties, compared byte by byte.
RefKey reference_key(const browser::FileRecord& r, browser::SortOrder sort)
{
    const int file = r.is_directory() ? 0 : 1;
    const std::string& n = r.name;
    switch (sort) {
    case browser::SortOrder::Size:
        // Converted to a signed type before the sign is turned; the negative makes the largest
        // size the smallest key.
        return {file, -static_cast<std::int64_t>(r.size), 0, n}; // largest first
    case browser::SortOrder::Kind: {
        // The search for the dot starts at the second character, so a leading dot begins no
        // extension. The first dot found counts, not the last: in "a.b.c" the extension is "b.c".
        const std::size_t dot = n.size() > 1 ? n.find('.', 1) : std::string::npos;
        std::int64_t k = 0;
        const std::string ext = dot == std::string::npos ? "" : n.substr(dot + 1, 3);
        // Packs up to three characters into one number, the first weighing most and missing ones
        // counting as 0. "C" gives 67 * 65536 = 4390912 and "TXT" gives 5527636, so C comes first,
        // and no extension gives 0.
        for (std::size_t i = 0; i < 3; ++i) k = k * 256 + (i < ext.size() ? static_cast<unsigned char>(ext[i]) : 0);
        return {file, k, 0, n};
    }
    case browser::SortOrder::Date: return {file, -static_cast<std::int64_t>(r.date), -static_cast<std::int64_t>(r.time), n};
    case browser::SortOrder::Name:
    // The first byte is compared as a signed value, so bytes from 0x80 on are negative and come
    // before ASCII: 0xC3 counts as -61, 'A' as 65. Names with the same first byte are settled by
    // the whole name, whose bytes compare as unsigned.
    default: return {file, static_cast<signed char>(n.empty() ? 0 : n[0]), 0, n};
    }
}

// std::string compares its bytes as unsigned values, as the tie rule asks.
std::vector<std::string> reference_order(const std::vector<browser::FileRecord>& records, browser::SortOrder sort)
{
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Written as p + 1 < size because size - 1 would wrap round to a huge number for an empty
    // list. A swap needs a strictly smaller key, so equal entries are left alone.
    for (std::size_t p = 0; p + 1 < order.size(); ++p)
        for (std::size_t q = p + 1; q < order.size(); ++q)
            if (reference_key(records[order[q]], sort) < reference_key(records[order[p]], sort)) std::swap(order[p], order[q]);
    std::vector<std::string> names;
    for (std::size_t i : order) names.push_back(records[i].name);
    return names;
}

// The records in the order read, brought into the sort's order by DirSort.
browser::Listing sorted_listing(const std::vector<browser::FileRecord>& records, browser::SortOrder sort)
{
    // Builds by hand what a read leaves behind: the records, an index that names them in the order
    // read, and the flag that the stores exist. The result is read through the index.
    browser::Listing listing;
    listing.records = records;
    for (std::uint32_t i = 0; i < records.size(); ++i) listing.index.push_back(i);
    listing.allocated = true;
    listing.requested_sort = sort;
    platform::MemoryDialogs dialogs;
    browser::DirSort(listing, dialogs, platform::Owner::MainWindow);
    return listing;
}

TEST(SortProperty, RandomListingsOfEveryOrderMatchThePlainExchangeSort)
{
    // A fixed seed gives the same listings in every run, so a failing round can be repeated.
    std::mt19937 random(12345);
    // The bytes 0x7F and 0x80 lie on either side of the sign change of a signed byte, where a
    // signed and an unsigned comparison disagree.
    const std::string letters = std::string("aAbB.~_0") + "\x7f\x80\xc3\xa9\xff";
    const std::string few = "a\xe9";
    // The values around 4294967296 catch a comparison that looks at the low 32 bits: there
    // 4294967296 would equal 0 and 4294967297 would equal 1.
    const std::uint64_t sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 4294967295ull, 4294967296ull, 4294967297ull, 6000000000ull,
                                   1ull << 40, (1ull << 40) + 1};
    for (int round = 0; round < 400; ++round) {
        std::vector<browser::FileRecord> records;
        std::set<std::string> names;
        const std::size_t count = 1 + random() % 40;
        while (records.size() < count) {
            // Every other round names of two letters, long enough to share their first bytes.
            const std::string& from = round % 2 ? letters : few;
            std::string name;
            // Two letters in up to 12 places give 8190 different names, far more than the 40 a
            // round can need, so the loop that draws again after a duplicate comes to an end.
            const std::size_t length = 1 + random() % (round % 2 ? 6 : 12);
            for (std::size_t i = 0; i < length; ++i) name.push_back(from[random() % from.size()]);
            // A name already used is drawn again. Unique names leave no two entries equal, so
            // there is exactly one right order and it does not matter that an exchange sort may
            // reorder equal entries.
            if (!names.insert(name).second) continue;
            browser::FileRecord r;
            r.name = name;
            r.attributes = random() % 5 == 0 ? platform::attr::Directory : 0;
            r.size = sizes[random() % std::size(sizes)];
            // Values from 0 to 3 make ties common. 0xFFFF, the largest 16-bit value, would turn
            // into -1 and sort at the wrong end if it were taken as signed.
            r.date = static_cast<std::uint16_t>(random() % 3 == 0 ? 0xFFFF : random() % 4);
            r.time = static_cast<std::uint16_t>(random() % 3 == 0 ? 0xFFFF : random() % 4);
            records.push_back(r);
        }
        for (const auto sort : {browser::SortOrder::Name, browser::SortOrder::Size, browser::SortOrder::Kind,
                                browser::SortOrder::Date}) {
            const browser::Listing listing = sorted_listing(records, sort);
            Names got;
            for (std::uint32_t n : listing.index) got.push_back(listing.records[n].name);
            ASSERT_EQ(got, reference_order(records, sort)) << "round " << round << " sort " << static_cast<int>(sort);
        }
    }
}

// A listing large enough to be sorted in parts on several threads and merged comes out in the
// order of the one comparison, in every sort order: names sharing their first bytes, equal
// sizes and dates, directories among the files.
TEST(SortProperty, ALargeListingSortedInPartsKeepsTheOneOrder)
{
    std::mt19937 random(777);
    const std::string letters = "aAb.~";
    std::vector<browser::FileRecord> records;
    for (std::uint32_t i = 0; i < 600000; ++i) {
        std::string name;
        for (std::size_t n = 2 + random() % 8; n > 0; --n) name.push_back(letters[random() % letters.size()]);
        // The running number makes each name unique, which gives the listing a single right order
        // and lets the index be compared entry by entry.
        name += std::to_string(i); // unique
        browser::FileRecord r;
        r.name = std::move(name);
        r.attributes = random() % 50 == 0 ? platform::attr::Directory : 0;
        r.size = random() % 4;
        r.date = static_cast<std::uint16_t>(random() % 3);
        r.time = static_cast<std::uint16_t>(random() % 3);
        records.push_back(std::move(r));
    }
    for (const auto sort : {browser::SortOrder::Name, browser::SortOrder::Size, browser::SortOrder::Kind,
                            browser::SortOrder::Date}) {
        std::vector<std::uint32_t> want(records.size());
        for (std::uint32_t i = 0; i < records.size(); ++i) want[i] = i;
        // The expected order comes from must_precede itself, so this checks the splitting and
        // merging, while the random test above checks the sort against a separate statement of the
        // rules. The exchange sort used there would need about 180 billion comparisons for 600000
        // entries.
        std::sort(want.begin(), want.end(), [&](std::uint32_t b, std::uint32_t a) {
            return browser::must_precede(records[b], records[a], sort);
        });
        ASSERT_EQ(sorted_listing(records, sort).index, want) << "sort " << static_cast<int>(sort);
    }
}

TEST(SortProperty, SizesOfOneBitApartKeepTheirOrder)
{
    browser::Listing listing;
    // Neighbouring sizes stand under names in rising order. If the lowest bit were lost, 4 and 5
    // would tie and the name would put "a" before "b", the reverse of what is expected. The last
    // two sizes ask the same just above 32 bits.
    for (const auto& [name, size] : std::vector<std::pair<std::string, std::uint64_t>>{
             {"a", 4}, {"b", 5}, {"c", 6}, {"d", 7}, {"e", 4294967297ull}, {"f", 4294967296ull}})
        listing.records.push_back(browser::FileRecord{0, 0, 0, size, name, 0});
    for (std::uint32_t i = 0; i < listing.records.size(); ++i) listing.index.push_back(i);
    listing.allocated = true;
    listing.requested_sort = browser::SortOrder::Size;
    platform::MemoryDialogs dialogs;
    browser::DirSort(listing, dialogs, platform::Owner::MainWindow);
    Names got;
    for (std::uint32_t n : listing.index) got.push_back(listing.records[n].name);
    EXPECT_EQ(got, (Names{"e", "f", "d", "c", "b", "a"}));
}

} // namespace
