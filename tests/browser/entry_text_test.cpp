// SHORT and LONG entry texts with the international settings, the emphasised ranges, the
// order of the sorts and "setdisplay".
#include "browser/entry_text.h"
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "platform/text_columns.h"
#include "script/executor.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

namespace {

using browser::FileRecord;

// Attribute 0x10 marks a directory. The date goes through the packed DOS form, which cannot hold
// years before 1980, and the seconds are fixed at 0 because no entry text shows them.
FileRecord record(std::string name, std::uint64_t size, int y, int mo, int d, int h, int mi, std::uint8_t attributes = 0)
{
    const platform::DosStamp s = platform::pack_dos_stamp(y, mo, d, h, mi, 0);
    return FileRecord{attributes, s.time, s.date, size, std::move(name), 0};
}

// The time separator is not a parameter and keeps its default, so a test that needs another one
// sets it afterwards.
script::IntlSettings intl(int date_order, int time_format, char date_sep, std::string am = "AM", std::string pm = "PM")
{
    script::IntlSettings s;
    s.date_order = date_order;
    s.time_format = time_format;
    s.date_separator = date_sep;
    s.am = std::move(am);
    s.pm = std::move(pm);
    return s;
}

TEST(LongEntryText, MatchesTheDisplayOfTheSystem)
{
    // Counted from 0, the name starts in column 1, the extension in 10, the date in 25 and the
    // time in 35, and the size ends in 22. For COMMAND.COM the size 25307 fills 18 to 22 and PM
    // ends in 41, 42 columns in all. A name that does not split into 8 and 3 is written whole, and
    // a long name or size pushes the later fields to the right.
    struct Case {
        const char* id;
        FileRecord r;
        script::IntlSettings settings;
        const char* text;
    } cases[] = {
        {"1", record("COMMAND.COM", 25307, 1989, 3, 17, 12, 0), intl(0, 0, '/'), " COMMAND  .COM    25307   3/17/89  12:00PM"},
        {"2", record("README.TXT", 1234, 1990, 11, 5, 9, 7), intl(0, 0, '/'), " README   .TXT     1234  11/05/90   9:07AM"},
        {"3", record("DOS", 0, 1990, 1, 2, 23, 59, 0x10), intl(0, 0, '/'), " DOS              <DIR>   1/02/90  11:59PM"},
        {"4", record("COMMAND.COM", 25307, 1989, 3, 17, 12, 0), intl(2, 1, '-'), " COMMAND  .COM    25307  89-03-17  12:00  "},
        {"5", record("X", 1, 2005, 1, 2, 0, 5), intl(0, 0, '/'), " X                    1   1/02/05  12:05AM"},
        {"6", record("X", 1, 2005, 1, 2, 0, 5), intl(2, 0, '-'), " X                    1   5-01-02  12:05AM"},
        {"7", record("X", 1, 2005, 1, 2, 13, 5), intl(1, 0, '.', "a", ""), " X                    1   2.01.05   1:05"},
        {"8", record("big.iso", 5000000000ull, 2024, 2, 29, 8, 0), intl(0, 1, '/'), " big      .iso 5000000000   2/29/24   8:00  "},
        {"9", record("a-long-file-name.txt", 7, 2024, 2, 29, 8, 0), intl(0, 1, '/'),
         " a-long-file-name.txt         7   2/29/24   8:00  "},
        {"10", record("NINE56789", 3, 2024, 2, 29, 8, 0), intl(0, 1, '/'), " NINE56789            3   2/29/24   8:00  "},
    };
    for (const auto& c : cases) EXPECT_EQ(browser::long_entry_text(c.r, c.settings), c.text) << c.id;
}

TEST(LongEntryText, EmptySeparatorsOfTheProfileGiveTheUsualOnes)
{
    // Here '\0' falls back to '/' and ':', unlike the clock text of the blanker, which shows a
    // blank for a missing separator.
    script::IntlSettings settings = intl(0, 0, '\0');
    settings.time_separator = '\0';
    const std::string text = browser::long_entry_text(record("README.TXT", 1234, 1990, 11, 5, 9, 7), settings);
    EXPECT_EQ(text, " README   .TXT     1234  11/05/90   9:07AM");
    // A zero byte does not end a std::string, so one that slipped in would stay inside the text
    // and has to be searched for.
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(ShortEntryText, PadsTo14AndKeepsLongNamesWhole)
{
    // One blank and the name padded to 13 make the 14 columns. A longer name is neither cut nor
    // followed by a blank.
    EXPECT_EQ(browser::short_entry_text(record("A.TXT", 1, 1990, 1, 1, 0, 0)), " A.TXT        ");
    EXPECT_EQ(browser::short_entry_text(record("a-long-file-name.txt", 1, 1990, 1, 1, 0, 0)), " a-long-file-name.txt");
}

// The emphasis covers exactly the characters of the sort key's field, in display columns: an
// 8-character root keeps its last letter, a size of any length all its digits.
TEST(Emphasis, CoversExactlyTheSortKeysField)
{
    // The expected text is cut out of the finished entry by the range, so a case fails when either
    // the layout or the emphasis moves without the other.
    struct Case {
        const char* id;
        browser::SortOrder sort;
        FileRecord r;
        const char* emphasised; // the text drawn a second time
    } cases[] = {
        {"name 8.3", browser::SortOrder::Name, record("AUTOEXEC.BAT", 1, 1990, 1, 1, 0, 0), "AUTOEXEC"},
        {"name short root", browser::SortOrder::Name, record("A.TXT", 1, 1990, 1, 1, 0, 0), "A       "},
        {"name whole", browser::SortOrder::Name, record("a-long-file-name.txt", 7, 2024, 2, 29, 8, 0), "a-long-file-name.txt"},
        {"name CJK", browser::SortOrder::Name, record("\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xB8\xAD.txt", 1, 1990, 1, 1, 0, 0),
         "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xB8\xAD"},
        {"name NFD", browser::SortOrder::Name, record("Cafe\xCC\x81.txt", 1, 1990, 1, 1, 0, 0), "Cafe\xCC\x81    "},
        {"size 4 digits", browser::SortOrder::Size, record("A.TXT", 1234, 1990, 1, 1, 0, 0), "1234"},
        {"size 8 digits", browser::SortOrder::Size, record("A.TXT", 12345678, 1990, 1, 1, 0, 0), "12345678"},
        {"size 9 digits", browser::SortOrder::Size, record("A.TXT", 123456789, 1990, 1, 1, 0, 0), "123456789"},
        {"size 10 digits", browser::SortOrder::Size, record("big.iso", 5000000000ull, 1990, 1, 1, 0, 0), "5000000000"},
        {"size directory", browser::SortOrder::Size, record("DOS", 0, 1990, 1, 1, 0, 0, 0x10), "<DIR>"},
        {"kind 8.3", browser::SortOrder::Kind, record("README.TXT", 1, 1990, 1, 1, 0, 0), ".TXT"},
        {"kind whole", browser::SortOrder::Kind, record("archive.tar.gz", 1, 1990, 1, 1, 0, 0), ".tar"},
        {"kind whole UTF-8", browser::SortOrder::Kind, record("\xC3\x9C" "berweisung.p\xC3\xA4" "d", 1, 1990, 1, 1, 0, 0), ".p\xC3\xA4"},
        {"date", browser::SortOrder::Date, record("A.TXT", 1, 1990, 11, 5, 9, 7), "11/05/90   9:07AM"},
        {"date after a whole name", browser::SortOrder::Date, record("a-long-file-name.txt", 7, 1990, 11, 5, 9, 7),
         "11/05/90   9:07AM"},
    };
    browser::Listing l;
    l.display_type = browser::DisplayType::Long;
    for (const Case& c : cases) {
        l.requested_sort = c.sort;
        const std::string text = browser::long_entry_text(c.r, script::IntlSettings{});
        const auto range = browser::emphasis(l, c.r);
        // The range is optional, and the assertion stops the test before an empty one would be
        // dereferenced.
        ASSERT_TRUE(range) << c.id;
        EXPECT_EQ(platform::text_in_columns(text, range->first, range->last), c.emphasised) << c.id;
    }
    l.requested_sort = browser::SortOrder::Kind;
    // Sorted by kind, a name without an extension has no field to emphasise, so there is no range
    // at all rather than an empty one.
    EXPECT_EQ(browser::emphasis(l, record("a-long-name-without", 1, 1990, 1, 1, 0, 0)), std::nullopt) << "no key";
    l.display_type = browser::DisplayType::Short;
    EXPECT_EQ(browser::emphasis(l, record("A.TXT", 1, 1990, 1, 1, 0, 0)), std::nullopt);
    // In the short display directories alone are emphasised, whatever the sort. Both ends are
    // inclusive and start after the leading blank, so DOS is 1 to 3 and PROGRAMS.OLD 1 to 12.
    EXPECT_EQ(browser::emphasis(l, record("DOS", 0, 1990, 1, 1, 0, 0, 0x10)), (browser::TextRange{1, 3}));
    EXPECT_EQ(browser::emphasis(l, record("PROGRAMS.OLD", 0, 1990, 1, 1, 0, 0, 0x10)), (browser::TextRange{1, 12}));
    l.display_type = browser::DisplayType::Pcx;
    EXPECT_EQ(browser::entry_text(l, record("A.TXT", 1, 1990, 1, 1, 0, 0), script::IntlSettings{}), "");
}

// Columns of names a Linux desktop holds: the 8.3 split and every position count display
// columns, so the fields stay in line whatever the name's bytes.
TEST(LongEntryText, ColumnsHoldForUtf8Names)
{
    const script::IntlSettings us = intl(0, 0, '/');
    // The four wide characters take 2 columns each and just fill the 8-column root, though they
    // are 12 bytes long; one more letter makes 9, and the name is written whole. A combining
    // accent adds no column, and a byte that is not valid UTF-8 counts as one.
    struct Case {
        const char* id;
        FileRecord r;
        const char* text;
    } cases[] = {
        {"NFC", record("Caf\xC3\xA9.txt", 12, 1990, 11, 5, 9, 7), " Caf\xC3\xA9     .txt       12  11/05/90   9:07AM"},
        {"NFD", record("Cafe\xCC\x81.txt", 12, 1990, 11, 5, 9, 7), " Cafe\xCC\x81     .txt       12  11/05/90   9:07AM"},
        {"CJK 8 columns", record("\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xB8\xAD.txt", 12, 1990, 11, 5, 9, 7),
         " \xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xB8\xAD .txt       12  11/05/90   9:07AM"},
        {"CJK 9 columns written whole", record("\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xB8\xAD" "a.txt", 12, 1990, 11, 5, 9, 7),
         " \xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE4\xB8\xAD" "a.txt        12  11/05/90   9:07AM"},
        {"bytes not UTF-8", record("M\xFCll", 3, 1990, 11, 5, 9, 7), " M\xFCll                 3  11/05/90   9:07AM"},
        {"9 digits do not run into the extension", record("README.TXT", 123456789, 1990, 11, 5, 9, 7),
         " README   .TXT 123456789  11/05/90   9:07AM"},
        {"8 digits", record("README.TXT", 12345678, 1990, 11, 5, 9, 7), " README   .TXT 12345678  11/05/90   9:07AM"},
    };
    for (const Case& c : cases) {
        const std::string text = browser::long_entry_text(c.r, us);
        EXPECT_EQ(text, c.text) << c.id;
    }
    // The row with wide characters has more bytes than columns, and its width must still be the 42
    // of a plain entry.
    EXPECT_EQ(platform::text_columns(browser::long_entry_text(cases[2].r, us)), 42u);
    // A suffix of the 12-hour clock keeps whole characters within its two columns.
    EXPECT_EQ(browser::long_entry_text(record("A", 1, 1990, 11, 5, 9, 7), intl(0, 0, '/', "\xE5\x8D\x88\xE5\x89\x8D")),
              " A                    1  11/05/90   9:07\xE5\x8D\x88");
    // Two wide characters and ".txt" take 8 columns, so 5 blanks follow to make 13, plus the
    // leading one. Padding by bytes would add too few.
    EXPECT_EQ(browser::short_entry_text(record("\xE4\xB8\xAD\xE6\x96\x87.txt", 1, 1990, 1, 1, 0, 0)),
              " \xE4\xB8\xAD\xE6\x96\x87.txt     ");
}

TEST(SortOrder, DirectoriesFirstThenTheKeyThenTheName)
{
    using browser::SortOrder;
    // The directory has the last name, the oldest date and the smallest size, so no sort key could
    // put it first, only the rule for directories.
    const FileRecord dir = record("ZDIR", 0, 1980, 1, 1, 0, 0, 0x10);
    const FileRecord big = record("B.TXT", 5000000000ull, 1990, 1, 1, 0, 0);
    const FileRecord small = record("A.TXT", 10, 1995, 1, 1, 0, 0);
    // Size, date and extension all equal those of A.TXT, which leaves the name to decide under
    // each of the sorts.
    const FileRecord same = record("C.TXT", 10, 1995, 1, 1, 0, 0);
    const FileRecord noext = record("Z", 10, 1995, 1, 1, 0, 0);
    // The first byte is 0xC3, which is -61 as a signed value and so sorts before 'A', 65. Compared
    // as unsigned it would come after all ASCII names.
    const FileRecord high = record("\xc3\xa9t\xc3\xa9", 1, 1990, 1, 1, 0, 0);
    // must_precede(b, a): b comes before a
    EXPECT_TRUE(browser::must_precede(dir, small, SortOrder::Size));
    EXPECT_FALSE(browser::must_precede(small, dir, SortOrder::Name));
    EXPECT_TRUE(browser::must_precede(big, small, SortOrder::Size));     // largest first, past 32 bits
    EXPECT_TRUE(browser::must_precede(small, same, SortOrder::Size));    // equal sizes by name
    EXPECT_TRUE(browser::must_precede(small, big, SortOrder::Date));     // newest first
    EXPECT_TRUE(browser::must_precede(small, same, SortOrder::Date));
    EXPECT_TRUE(browser::must_precede(noext, small, SortOrder::Kind));   // no extension first
    EXPECT_TRUE(browser::must_precede(small, same, SortOrder::Kind));
    EXPECT_TRUE(browser::must_precede(high, small, SortOrder::Name));    // first byte as a signed value
    // The order has to be strict: a record never precedes itself, which standard sorting
    // algorithms require of a comparison.
    EXPECT_FALSE(browser::must_precede(small, small, SortOrder::Name));
}

struct SetDisplay : ::testing::Test {
    // The services must be declared before the interpreter, because members are initialised in
    // this order and the interpreter is built from them.
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    browser::Listing listing;
    void SetUp() override
    {
        mem.file_system.add_drive('C');
        mem.file_system.add_directory("C:\\NOW");
        // This pointer is how "setdisplay" finds the listing to change, so without it the
        // statement would have no listing to work on.
        in.function_data = &listing;
    }
    err::Code call(std::string_view text)
    {
        script::Value out;
        return script::run_statement(in, text, out);
    }
};

TEST_F(SetDisplay, ChangesOnlyWhatItIsGiven)
{
    // The short display takes its column width from the longest name, and this 9 comes back below.
    // The long display uses a fixed 43, one more than the 42 columns of its text.
    listing.longest_name = 9;
    EXPECT_EQ(call(R"(setdisplay("long", "", ""))"), 0);
    EXPECT_EQ(listing.display_type, browser::DisplayType::Long);
    EXPECT_EQ(listing.column_width, 43u);
    EXPECT_EQ(listing.requested_sort, browser::SortOrder::Name);
    EXPECT_EQ(listing.filespec, "*.*");
    EXPECT_EQ(call(R"(setdisplay("", "size", ""))"), 0);
    EXPECT_EQ(listing.requested_sort, browser::SortOrder::Size);
    EXPECT_EQ(listing.display_type, browser::DisplayType::Long);
    // The type is checked first, so a bad one leaves the valid sort and file pattern next to it
    // unused.
    EXPECT_EQ(call(R"(setdisplay("wide", "date", "*.TXT"))"), err::SetDisplayType);
    EXPECT_EQ(listing.requested_sort, browser::SortOrder::Size);
    EXPECT_EQ(listing.filespec, "*.*");
    // The arguments take effect one after the other: "short" has already been applied when the
    // sort is rejected, and the file pattern after it is not reached. An error therefore does not
    // mean that the listing is unchanged.
    EXPECT_EQ(call(R"(setdisplay("short", "bogus", "*.TXT"))"), err::SetDisplaySort);
    EXPECT_EQ(listing.display_type, browser::DisplayType::Short);
    EXPECT_EQ(listing.column_width, 9u);
    EXPECT_EQ(listing.filespec, "*.*");
    const std::string seventy(70, 'x');
    EXPECT_EQ(call("setdisplay(\"\", \"\", \"" + seventy + "\")"), 0);
    // A pattern longer than 64 characters is cut without an error.
    EXPECT_EQ(listing.filespec, std::string(64, 'x'));
}

TEST_F(SetDisplay, StoresTheCurrentDirectoryAsTheReturnDirectory)
{
    mem.file_system.change_directory({'C', "\\NOW"});
    // Even a call with three empty arguments stores the current directory.
    EXPECT_EQ(call(R"(setdisplay("", "", ""))"), 0);
    EXPECT_EQ(listing.return_directory, "C:\\NOW");
    // Moving away first makes the return visible; otherwise the directory would already be the
    // expected one.
    mem.file_system.change_directory({'C', "\\"});
    EXPECT_EQ(browser::change_to_return_directory(listing, mem.file_system), err::None);
    EXPECT_EQ(mem.file_system.current_directory('C'), "\\NOW");
    EXPECT_EQ(listing.current_path, "C:\\NOW");
    // The two failures have different codes: here the drive exists but the directory does not,
    // while Q was never added to the file system.
    listing.return_directory = "C:\\GONE";
    EXPECT_EQ(browser::change_to_return_directory(listing, mem.file_system), err::DirChangeFailed);
    listing.return_directory = "Q:\\";
    EXPECT_EQ(browser::change_to_return_directory(listing, mem.file_system), err::LogDiskNotOnline);
}

} // namespace
