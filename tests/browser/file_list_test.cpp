// The file list model: layout, scrolling, painting through a recording canvas, the mouse and
// the keys, replayed against listings read from an in-memory drive or a temporary directory.
#include "browser/file_list.h"
#include "browser/recording_canvas.h"
#include "platform/memory_dialogs.h"
#include "platform/memory_file_system.h"
#include "tests/support/host_files_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace browser;

namespace browser {
// googletest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// Rect. A failed comparison then shows the coordinates and not the raw bytes.
void PrintTo(const Rect& r, std::ostream* os) { *os << rect_text(r); }
} // namespace browser

namespace {

constexpr int Cw = 8;
constexpr int Lh = 16;
constexpr int BarHeight = 16;
// 10 rows once the scroll bar shows (176 / 16 = 11 lines, less one), 11 rows without it.
constexpr int Height = 11 * Lh + BarHeight;
// 30 characters: two whole columns of 14 (12-character names), a third partly visible.
constexpr int Width = 30 * Cw;

using Marks = std::set<std::size_t>;

// "ENTRY001.TXT" ...: names of 12 characters, so each column is 14 characters (112 pixels).
std::string entry_name(int n)
{
    // The number is padded to at least three digits, so name order is also number order for 0 to
    // 999. From 1000 on a name would have 13 characters and the column widths the tests expect
    // would no longer hold.
    char buf[32];
    std::snprintf(buf, sizeof buf, "ENTRY%03d.TXT", n);
    return buf;
}

// A file list over an in-memory drive C, with a launcher that records its requests. The list is
// built from the members declared above it, so it has to stay below them.
struct FileListFixture : ::testing::Test {
    platform::MemoryFileSystem fs;
    platform::MemoryDialogs dialogs;
    Listing listing;
    RecordingLauncher launcher;
    TextMetrics metrics{Cw, Lh, 0};
    script::IntlSettings intl;
    FileList list{listing, fs, launcher, metrics, intl};
    int refreshes = 0;
    std::vector<int> drive_keys;

    // The two callbacks just record: a refresh request is counted and a drive key is stored, and
    // neither reads the listing again. A test that wants new contents calls read() itself.
    FileListFixture()
    {
        fs.add_drive('C');
        list.on_refresh_request = [this] { ++refreshes; };
        list.on_drive_key = [this](int drive) { drive_keys.push_back(drive); };
    }

    // Numbers start at 0, so in a drive holding just these files position p in name order is
    // entry_name(p). One directory added beside them sorts first and shifts each file by one
    // position.
    void add_entries(int count)
    {
        for (int n = 0; n < count; ++n) fs.add_file("C:\\" + entry_name(n), "");
    }
    // The listing is filled first, because the layout made by resize depends on the number of
    // entries and their widest name. The invalidations collected on the way are dropped at the
    // end, so a test sees just those its own actions cause.
    void read(int width = Width, int height = Height)
    {
        refresh_listing(listing, fs, dialogs, platform::Owner::MainWindow);
        list.resize(width, height, BarHeight);
        list.after_refresh();
        list.invalidations().take();
    }
    // Gives display positions, not record numbers: the index maps position p to its record, and
    // the two differ as soon as the sort moves anything.
    Marks marks() const
    {
        Marks out;
        for (std::size_t p = 0; p < listing.count(); ++p)
            if (listing.records[listing.index[p]].marked) out.insert(p);
        return out;
    }
    // Writes marks and cursor straight into the listing, past the list. Nothing is invalidated,
    // and current_file_name keeps its old value until the list next sets it. Positions missing
    // from the set are unmarked.
    void set_state(std::size_t cursor, const Marks& marked)
    {
        for (std::size_t p = 0; p < listing.count(); ++p) listing.records[listing.index[p]].marked = marked.count(p);
        listing.cursor = cursor;
    }
    std::string name_at(std::size_t p) const { return listing.records[listing.index[p]].name; }
    // The x,y of the opaque entry texts a paint drew.
    std::vector<std::string> painted_cells(const Rect& update) const
    {
        // Each cell's full text is drawn opaque, while the second, emphasising drawing is
        // transparent, so filtering on "opaque" counts a cell once. From "text 112,24 opaque ..."
        // the cut starts after the five characters of "text " and ends at the next blank, which
        // leaves "112,24".
        RecordingCanvas canvas;
        list.paint(canvas, update);
        std::vector<std::string> out;
        for (const std::string& op : canvas.ops())
            if (op.find(" opaque ") != std::string::npos) out.push_back(op.substr(5, op.find(' ', 5) - 5));
        return out;
    }
    Rect cell(std::size_t p) const { return list.cell_rect(p); }
};

// ---- layout -------------------------------------------------------------------------------

struct LayoutCase {
    // The expected figures hang together. Cells are rows times one more than the whole columns,
    // for the partly visible one: 10 * 3 = 30. Columns needed are the entries divided by the rows,
    // rounded up, and the maximum is what they exceed the whole columns by, at least 0: 100
    // entries need 10, less 2 gives 8.
    const char* name;
    int entries;
    int width, height, bar_height;
    int rows, columns, cells, needed, maximum;
    bool bar;
};

TEST_F(FileListFixture, LayoutEstimates)
{
    // Two cases hold the lower limits. In "one line" the 21 pixels less the bar leave 5, not even
    // one line, yet one row remains. In "narrow" 40 pixels are less than a 112 pixel column, yet
    // one column remains.
    const LayoutCase cases[] = {
        // 30 entries, 10 rows, 2 whole columns: 3 columns needed, scroll maximum 1.
        {"30 in 10x2", 30, Width, Height, BarHeight, 10, 2, 30, 3, 1, true},
        // The first estimate shows the bar; the bar costs no row and the second estimate
        // finds everything fits, so the bar goes again.
        {"bar hidden again", 20, Width, 11 * Lh + 4, 4, 10, 2, 30, 2, 0, false},
        {"fits", 5, Width, Height, BarHeight, 11, 2, 33, 1, 0, false},
        {"one line", 3, Width, Lh + 5, BarHeight, 1, 2, 3, 3, 1, true},
        {"narrow", 3, 40, Height, BarHeight, 11, 1, 22, 1, 0, false},
        {"100 entries", 100, Width, Height, BarHeight, 10, 2, 30, 10, 8, true},
    };
    // Each case gets its own drive, listing and list, so no scroll position or entry carries over
    // from the case before. The launcher, metrics and settings are shared, as the layout leaves
    // nothing behind in them.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryFileSystem fresh;
        Listing l;
        FileList fl{l, fresh, launcher, metrics, intl};
        fresh.add_drive('C');
        for (int n = 0; n < c.entries; ++n) fresh.add_file("C:\\" + entry_name(n), "");
        refresh_listing(l, fresh, dialogs, platform::Owner::MainWindow);
        fl.resize(c.width, c.height, c.bar_height);
        EXPECT_EQ(fl.rows(), c.rows);
        EXPECT_EQ(fl.columns(), c.columns);
        EXPECT_EQ(fl.cells(), c.cells);
        EXPECT_EQ(fl.columns_needed(), c.needed);
        EXPECT_EQ(fl.scroll_bar().maximum, c.maximum);
        EXPECT_EQ(fl.scroll_bar().visible, c.bar);
    }
}

TEST_F(FileListFixture, EmptyShortListingDrawsAndDoesNothing)
{
    read();
    EXPECT_EQ(listing.column_width, 0u);
    // These figures do not come from the window size. The same window gives 11 rows in the "fits"
    // case, and 3 cells are no multiple of 2 rows. With a column width of 0 there is nothing to
    // divide the window by.
    EXPECT_EQ(list.rows(), 2);
    EXPECT_EQ(list.cells(), 3);
    EXPECT_EQ(list.columns_needed(), 4);
    EXPECT_FALSE(list.scroll_bar().visible);
    EXPECT_TRUE(painted_cells(list.client_rect()).empty());
    // With no entry there is no position to move to or to mark, so each of these has to leave the
    // cursor at 0 and not index into the empty listing.
    for (Key key : {Key::Down, Key::End, Key::Space, Key::PageDown}) list.key_down(key, ShiftKey::Released);
    list.mouse(MouseEvent::LeftDown, 20, 10, ShiftKey::Released);
    list.char_typed('a', CtrlKey::Released);
    EXPECT_EQ(listing.cursor, 0u);
    EXPECT_EQ(listing.current_file_name, "");
    // Enter still hands the (empty) focused entry over; the launch operation reports 555.
    list.key_down(Key::Enter, ShiftKey::Released);
    // An assertion that ends the test, since the next line reads the first request and would run
    // past the end of an empty vector.
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0], (LaunchRequest{show::Normal, "", EntryKind::File}));
}

TEST_F(FileListFixture, CellGeometry)
{
    add_entries(30);
    read();
    // Entries fill a column downwards before the next one starts: column p / rows, row p % rows.
    // With 10 rows position 12 is column 1, row 2, so its left edge is 112 and its top 8 + 2 * 16
    // = 40.
    EXPECT_EQ(cell(0), (Rect{0, 8, 112, 24}));
    EXPECT_EQ(cell(12), (Rect{112, 40, 224, 56}));
    EXPECT_EQ(cell(29), (Rect{224, 152, 336, 168}));
    list.scroll(ScrollCode::LineDown);
    EXPECT_EQ(list.first_visible(), 10u);
    EXPECT_EQ(cell(12), (Rect{0, 40, 112, 56}));
    EXPECT_EQ(cell(3), (Rect{-112, 56, 0, 72})); // off to the left, not in the first column
}

// ---- scrolling ----------------------------------------------------------------------------

struct ScrollCase {
    // The thumb value counts for ThumbPosition alone. The ThumbTrack case passes 6 as well and
    // expects the position to stay at 4, so dragging does not scroll until the thumb is let go.
    int entries; // 100 gives the maximum 8, 50 the maximum 3 (10 rows, 2 columns)
    int start;
    ScrollCode code;
    int thumb;
    int position;
};

TEST_F(FileListFixture, ScrollCodes)
{
    const ScrollCase cases[] = {
        {100, 4, ScrollCode::PageDown, 0, 6}, // a page is a quarter of the range: 2 columns
        {100, 4, ScrollCode::PageUp, 0, 2},
        {100, 7, ScrollCode::PageDown, 0, 8},
        {100, 1, ScrollCode::PageUp, 0, 0},
        {50, 1, ScrollCode::PageDown, 0, 2}, // maximum 3: one column
        {50, 3, ScrollCode::PageDown, 0, 3},
        {100, 4, ScrollCode::LineDown, 0, 5},
        {100, 8, ScrollCode::LineDown, 0, 8},
        {100, 0, ScrollCode::LineUp, 0, 0},
        {100, 4, ScrollCode::Top, 0, 0},
        {100, 4, ScrollCode::Bottom, 0, 8},
        {100, 4, ScrollCode::ThumbPosition, 6, 6},
        {100, 4, ScrollCode::ThumbTrack, 6, 4},
        {100, 4, ScrollCode::EndScroll, 0, 4},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " from " << c.start << " code " << int(c.code));
        platform::MemoryFileSystem fresh;
        Listing l;
        FileList fl{l, fresh, launcher, metrics, intl};
        fresh.add_drive('C');
        for (int n = 0; n < c.entries; ++n) fresh.add_file("C:\\" + entry_name(n), "");
        refresh_listing(l, fresh, dialogs, platform::Owner::MainWindow);
        fl.resize(Width, Height, BarHeight);
        // ThumbPosition sets the starting column directly. The repaint this causes is taken away
        // before the code under test runs, or the check for "no change" would find it.
        fl.scroll(ScrollCode::ThumbPosition, c.start);
        fl.invalidations().take();
        fl.scroll(c.code, c.thumb);
        EXPECT_EQ(fl.scroll_bar().position, c.position);
        // The scroll position counts columns and first_visible counts entries, so position 6 with
        // 10 rows starts at entry 60.
        EXPECT_EQ(fl.first_visible(), static_cast<std::size_t>(c.position * fl.rows()));
        // A change repaints the whole list; no change repaints nothing.
        if (c.position != c.start) EXPECT_EQ(fl.invalidations().rects(), std::vector<Rect>{fl.client_rect()});
        else EXPECT_FALSE(fl.invalidations().any());
    }
}

TEST_F(FileListFixture, RefreshGoesBackToTheFirstColumn)
{
    add_entries(100);
    read();
    // Moves away from the first column first, to position 8. Without this the position would be 0
    // already and the checks below would hold whatever after_refresh did.
    list.scroll(ScrollCode::Bottom);
    list.after_refresh();
    EXPECT_EQ(list.scroll_bar().position, 0);
    EXPECT_EQ(list.first_visible(), 0u);
}

// ---- DirPaint -----------------------------------------------------------------------------

TEST_F(FileListFixture, FullPaintShortDisplay)
{
    // One directory and 29 files make 30 entries, which fill the 10 rows of two whole columns and
    // the partly visible third. The directory sorts first, so it takes position 0 and also carries
    // the cursor.
    fs.add_directory("C:\\BIN");
    add_entries(29);
    read();
    RecordingCanvas canvas;
    list.paint(canvas, list.client_rect());
    const auto& ops = canvas.ops();
    // 30 cells, the third column partly visible at the right edge; the directory's name is
    // drawn a second time a pixel to the right; the cursor's frame, then its mark inverted.
    ASSERT_EQ(ops.size(), 33u);
    // The first cell takes four operations and each later one takes one, so the operation for
    // position p from 1 on is ops[p + 3]: ops[13] is position 10, the top of the second column,
    // where ENTRY009 stands because BIN comes before the files. The cell text is a blank, the name
    // padded to 12 characters, and a blank.
    EXPECT_EQ(ops[0], "text 0,8 opaque \" BIN          \"");
    EXPECT_EQ(ops[1], "text 9,8 transparent \"BIN\"");
    EXPECT_EQ(ops[2], "rect 4,8-108,24 dotted:windowtext fill:none");
    EXPECT_EQ(ops[3], "invert 0,8-112,24");
    EXPECT_EQ(ops[4], "text 0,24 opaque \" ENTRY000.TXT \"");
    EXPECT_EQ(ops[13], "text 112,8 opaque \" ENTRY009.TXT \"");
    EXPECT_EQ(ops.back(), "text 224,152 opaque \" ENTRY028.TXT \"");
}

TEST_F(FileListFixture, LongDisplayEmphasisesTheSortKey)
{
    fs.add_file("C:\\README.TXT", std::string(1234, 'x'), platform::pack_dos_stamp(1990, 11, 5, 9, 7, 0));
    listing.display_type = DisplayType::Long;
    // The emphasised part is drawn again one pixel to the right of its place in the full text. Its
    // x is the character offset times 8, plus 1: the name at offset 1 gives 9, the extension at 10
    // gives 81, the size at 19 gives 153 and the date at 25 gives 201.
    const std::pair<SortOrder, std::string> cases[] = {
        {SortOrder::Name, "text 9,8 transparent \"README  \""},
        {SortOrder::Size, "text 153,8 transparent \"1234\""},
        {SortOrder::Kind, "text 81,8 transparent \".TXT\""},
        {SortOrder::Date, "text 201,8 transparent \"11/05/90   9:07AM\""},
    };
    for (const auto& [sort, emphasised] : cases) {
        // The order is requested before the read, since the refresh is what sorts. Each round
        // reads the same single file again.
        listing.requested_sort = sort;
        read(80 * Cw);
        RecordingCanvas canvas;
        list.paint(canvas, list.client_rect());
        ASSERT_EQ(canvas.ops().size(), 4u);
        EXPECT_EQ(canvas.ops()[0], "text 0,8 opaque \" README   .TXT     1234  11/05/90   9:07AM\"");
        EXPECT_EQ(canvas.ops()[1], emphasised);
        EXPECT_EQ(canvas.ops()[2], "rect 4,8-356,24 dotted:windowtext fill:none"); // 45 characters wide
    }
}

// A listing read for the SHORT view, shown LONG before the next refresh: painting reads no
// file, so the cells show names only until the list is laid out (a resize), which reads the
// details of the entries in view; the cells then show the sizes, dates and times a refresh
// would.
TEST_F(FileListFixture, LongViewOfAShortListingReadsItsDetailsWhenLaidOut)
{
    fs.add_file("C:\\README.TXT", std::string(1234, 'x'), platform::pack_dos_stamp(1990, 11, 5, 9, 7, 0));
    read(80 * Cw);
    // The starting condition of the test: a read for names only leaves the details unread. If the
    // read fetched them at once, the blank cells expected below could not appear.
    ASSERT_FALSE(listing.records[0].details);
    listing.display_type = DisplayType::Long;
    // No refresh runs after the switch to LONG, so the test sets the wider column itself. The
    // layout would otherwise still work with the width of the short names.
    listing.column_width = LongColumnWidth;
    // The drive counts its lookups. An equal count before and after a paint shows that painting
    // asked the drive for nothing.
    const std::size_t lookups = fs.lookups();
    RecordingCanvas before;
    list.paint(before, list.client_rect());
    ASSERT_FALSE(before.ops().empty());
    EXPECT_EQ(before.ops()[0], "text 0,8 opaque \" README   .TXT                            \"");
    EXPECT_EQ(fs.lookups(), lookups);

    list.resize(80 * Cw, Height, BarHeight);
    EXPECT_TRUE(listing.records[0].details);
    const std::size_t laid_out = fs.lookups();
    // The count has to rise here. That shows the layout did the reading, and that the counter
    // would notice if the paint that follows read something too.
    EXPECT_GT(laid_out, lookups);
    RecordingCanvas after;
    list.paint(after, list.client_rect());
    ASSERT_FALSE(after.ops().empty());
    EXPECT_EQ(after.ops()[0], "text 0,8 opaque \" README   .TXT     1234  11/05/90   9:07AM\"");
    EXPECT_EQ(fs.lookups(), laid_out);
}

// Scrolling a LONG view over a listing read for names only reads the details of the entries
// that come into view, and only theirs; painting then draws them without a file-system call.
TEST_F(FileListFixture, ScrollingTheLongViewReadsTheDetailsOfWhatComesIntoView)
{
    // Entry n is n bytes long and dated the (n % 28 + 1)th of March 1995.
    for (int n = 0; n < 60; ++n)
        fs.add_file("C:\\" + entry_name(n), std::string(static_cast<std::size_t>(n), 'x'),
                    platform::pack_dos_stamp(1995, 3, n % 28 + 1, 10, 30, 0));
    // 800 pixels hold two whole columns of 45 characters (360 pixels each) and a part of a third,
    // so 30 cells are in view with 10 rows.
    read(100 * Cw); // SHORT: names only
    listing.display_type = DisplayType::Long;
    listing.column_width = LongColumnWidth;
    list.layout(); // 10 rows, two columns of 45 characters and a part of a third
    ASSERT_EQ(list.rows(), 10);
    ASSERT_EQ(list.cells(), 30);
    // Positions, in display order, whose details have been read so far. Details stay read once an
    // entry has scrolled out of view, so this set just grows.
    const auto read_positions = [&] {
        std::set<std::size_t> out;
        for (std::size_t p = 0; p < listing.count(); ++p)
            if (listing.records[listing.index[p]].details) out.insert(p);
        return out;
    };
    // Half open: range(0, 30) holds 0 to 29.
    const auto range = [](std::size_t first, std::size_t end) {
        std::set<std::size_t> out;
        for (std::size_t p = first; p < end; ++p) out.insert(p);
        return out;
    };
    EXPECT_EQ(read_positions(), range(0, 30));

    list.scroll(ScrollCode::LineDown);
    list.scroll(ScrollCode::LineDown);
    ASSERT_EQ(list.first_visible(), 20u);
    // Two steps of one column bring positions 20 to 49 into view. Together with the first 30 that
    // makes 0 to 49, and the last ten entries, 50 to 59, must still be unread.
    EXPECT_EQ(read_positions(), range(0, 50));
    const std::size_t lookups = fs.lookups();
    RecordingCanvas canvas;
    list.paint(canvas, list.client_rect());
    EXPECT_EQ(fs.lookups(), lookups);
    // The first cell drawn is position 20, ENTRY020.TXT: 20 bytes, 21 March.
    std::vector<std::string> texts;
    // The whole operation is kept here, not just the coordinates painted_cells returns, because
    // the size and date in the text are what is compared.
    for (const std::string& op : canvas.ops())
        if (op.find(" opaque ") != std::string::npos) texts.push_back(op);
    ASSERT_EQ(texts.size(), 30u);
    EXPECT_EQ(texts[0], "text 0,8 opaque \" ENTRY020 .TXT       20   3/21/95  10:30AM\"");
    EXPECT_EQ(texts[29], "text 720,152 opaque \" ENTRY049 .TXT       49   3/22/95  10:30AM\"");
}

TEST_F(FileListFixture, PcxDisplayDrawsCellsWithoutText)
{
    add_entries(2);
    // Set before the read, so that the refresh works out the column width for this view: the cell
    // inverted below is 360 pixels wide, not the 112 of a short listing.
    listing.display_type = DisplayType::Pcx;
    read();
    RecordingCanvas canvas;
    list.paint(canvas, list.client_rect());
    // There are two entries but just two operations, and both belong to the first, which has the
    // cursor and the mark. The second cell is unmarked and leaves no trace.
    EXPECT_EQ(canvas.ops(), (std::vector<std::string>{"rect 4,8-356,24 dotted:windowtext fill:none",
                                                      "invert 0,8-360,24"}));
}

TEST_F(FileListFixture, MarkChangeInvalidatesOneCellAndPaintSkipsTheRest)
{
    add_entries(30);
    read();
    list.key_down(Key::Down, ShiftKey::Released);
    list.key_down(Key::Right, ShiftKey::Released); // cursor 11, marked
    list.invalidations().take();
    list.key_down(Key::Down, ShiftKey::Held); // cursor 12, 11 and 12 marked
    const auto rects = list.invalidations().take();
    EXPECT_EQ(rects, (std::vector<Rect>{cell(11), cell(12)}));

    list.key_down(Key::Space, ShiftKey::Released); // unmarks 12
    const auto space = list.invalidations().take();
    // The same cell is expected twice: rectangles are collected as they come and equal ones are
    // not merged.
    EXPECT_EQ(space, (std::vector<Rect>{cell(12), cell(12)}));
    EXPECT_EQ(marks(), (Marks{11}));
    // The update rectangle widened a character left and a line up takes in the cells left and
    // above; nothing else is drawn.
    EXPECT_EQ(painted_cells(cell(12)), (std::vector<std::string>{"0,24", "0,40", "112,24", "112,40"}));
}

// ---- keys ---------------------------------------------------------------------------------

struct KeyCase {
    // The marks before the key need not include the cursor, which lets a case show whether the
    // entry the cursor leaves keeps its own state.
    const char* name;
    int entries;
    std::size_t cursor;
    Marks before;
    Key key;
    ShiftKey shift;
    std::size_t after;
    Marks marks;
};

TEST_F(FileListFixture, MovementKeys)
{
    using enum Key;
    constexpr auto S = ShiftKey::Held;
    constexpr auto N = ShiftKey::Released;
    // Without Shift every old mark goes and the new cursor position alone is marked. With Shift
    // the entries passed over and the one reached are marked, and the starting entry stays as it
    // was. Left and Right step by one column of 10 rows, Page Up and Page Down by the two whole
    // columns, 20 entries. Targets are held between 0 and the last entry: 15 + 20 stops at 29.
    const KeyCase cases[] = {
        {"Shift+End from 3 of 10", 10, 3, {3}, End, S, 9, {3, 4, 5, 6, 7, 8, 9}},
        {"Shift+End keeps 3 unmarked", 10, 3, {}, End, S, 9, {4, 5, 6, 7, 8, 9}},
        {"End", 10, 3, {1, 3}, End, N, 9, {9}},
        {"Down at the last", 10, 9, {2, 9}, Down, N, 9, {9}},
        {"Up at the first", 10, 0, {0, 5}, Up, N, 0, {0}},
        {"Shift+Up at the first", 10, 0, {5}, Up, S, 0, {5}},
        {"Shift+Home", 10, 4, {}, Home, S, 0, {0, 1, 2, 3}},
        {"Home", 10, 4, {4}, Home, N, 0, {0}},
        {"Page Down", 50, 3, {3}, PageDown, N, 23, {23}},
        {"Page Down at most the last", 30, 15, {}, PageDown, N, 29, {29}},
        {"Shift+Page Up", 30, 22, {22}, PageUp, S, 2, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
        {"Page Up at least 0", 30, 15, {}, PageUp, N, 0, {0}},
        {"Left", 30, 15, {}, Left, N, 5, {5}},
        {"Left at least 0", 30, 5, {}, Left, N, 0, {0}},
        {"Right", 30, 15, {}, Right, N, 25, {25}},
        {"Shift+Right at most the last", 30, 25, {}, Right, S, 29, {26, 27, 28, 29}},
        {"Shift+Down", 30, 4, {1}, Down, S, 5, {1, 5}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryFileSystem fresh;
        fresh.add_drive('C');
        for (int n = 0; n < c.entries; ++n) fresh.add_file("C:\\" + entry_name(n), "");
        Listing l;
        FileList fl{l, fresh, launcher, metrics, intl};
        refresh_listing(l, fresh, dialogs, platform::Owner::MainWindow);
        fl.resize(Width, Height, BarHeight);
        for (std::size_t p = 0; p < l.count(); ++p) l.records[l.index[p]].marked = c.before.count(p);
        l.cursor = c.cursor;
        fl.key_down(c.key, c.shift);
        EXPECT_EQ(l.cursor, c.after);
        // The cursor was set directly, so the name was still that of the first entry before the
        // key. In "Down at the last" the cursor does not move, yet the name has to become that of
        // entry 9.
        EXPECT_EQ(l.current_file_name, entry_name(static_cast<int>(c.after)));
        Marks got;
        for (std::size_t p = 0; p < l.count(); ++p)
            if (l.records[l.index[p]].marked) got.insert(p);
        EXPECT_EQ(got, c.marks);
    }
}

TEST_F(FileListFixture, KeysScrollTheCursorIntoView)
{
    add_entries(100); // 10 rows, 2 columns, maximum 8
    read();
    list.key_down(Key::End, ShiftKey::Released);
    EXPECT_EQ(list.scroll_bar().position, 8);
    // At the maximum, position 8, entries 80 to 99 are in view. Left goes from 99 to 89, which is
    // among them, so nothing scrolls. Page Up goes to 69 in column 6, left of the view, and the
    // list scrolls just far enough to make that column the first.
    EXPECT_EQ(list.first_visible(), 80u);
    list.key_down(Key::Left, ShiftKey::Released); // 89: still in view
    EXPECT_EQ(list.scroll_bar().position, 8);
    list.key_down(Key::PageUp, ShiftKey::Released); // 69
    EXPECT_EQ(list.scroll_bar().position, 6);
    list.key_down(Key::Home, ShiftKey::Released);
    EXPECT_EQ(list.scroll_bar().position, 0);
    // Scrolling alone never moves the cursor.
    list.scroll(ScrollCode::Bottom);
    EXPECT_EQ(listing.cursor, 0u);
}

TEST_F(FileListFixture, SpaceTogglesTheCursorOnly)
{
    add_entries(10);
    read();
    // The read has marked entry 0 and put the cursor on it. Shift+Down adds entry 1, so Space acts
    // beside a second mark that has to survive it.
    list.key_down(Key::Down, ShiftKey::Held);
    EXPECT_EQ(marks(), (Marks{0, 1}));
    list.key_down(Key::Space, ShiftKey::Released);
    EXPECT_EQ(marks(), (Marks{0}));
    list.key_down(Key::Space, ShiftKey::Released);
    EXPECT_EQ(marks(), (Marks{0, 1}));
    EXPECT_EQ(listing.cursor, 1u);
    // A cursor beyond the listing goes back to the first entry; the current name stays.
    listing.cursor = 40;
    list.key_down(Key::Space, ShiftKey::Released);
    EXPECT_EQ(listing.cursor, 0u);
    EXPECT_EQ(marks(), (Marks{1}));
    EXPECT_EQ(listing.current_file_name, entry_name(1));
}

TEST_F(FileListFixture, EnterRunsTheFocusedEntry)
{
    fs.add_directory("C:\\GAMES");
    add_entries(1);
    read();
    // The directory sorts before the file and has the cursor after the read. The held Shift on the
    // second Enter is what changes the show mode from Normal to MinNoActive.
    list.key_down(Key::Enter, ShiftKey::Released);
    list.key_down(Key::Down, ShiftKey::Released);
    list.key_down(Key::Enter, ShiftKey::Held);
    EXPECT_EQ(launcher.requests, (std::vector<LaunchRequest>{{show::Normal, "GAMES", EntryKind::Directory},
                                                             {show::MinNoActive, entry_name(0), EntryKind::File}}));
}

TEST_F(FileListFixture, FirstLetterSearchWraps)
{
    for (const char* name : {"AUTOEXEC.BAT", "CONFIG.SYS", "DATA", "DOS", "DRIVERS", "ZED"})
        fs.add_file(std::string("C:\\") + name, "");
    read();
    list.key_down(Key::Down, ShiftKey::Held); // CONFIG.SYS marked beside AUTOEXEC.BAT
    // The search starts behind the cursor, so repeating a letter walks through its names and
    // wraps: after DRIVERS the next 'd' is DATA again. A character no name starts with leaves the
    // cursor where it is.
    const std::pair<char, const char*> steps[] = {{'d', "DATA"}, {'d', "DOS"}, {'D', "DRIVERS"}, {'d', "DATA"},
                                                  {'_', "DATA"}, {'q', "DATA"}, {'z', "ZED"}};
    for (const auto& [typed, focused] : steps) {
        list.char_typed(static_cast<unsigned char>(typed), CtrlKey::Released);
        EXPECT_EQ(listing.current_file_name, focused) << typed;
    }
    // The old cursor's mark went with it; the other marks stay.
    EXPECT_EQ(marks(), (Marks{0, 5}));
    EXPECT_EQ(list.scroll_bar().position, 0);
}

// A typed letter beyond ASCII finds names by their first character, letter case folded; a
// byte that is not UTF-8 is found as the Latin-1 character it is drawn as.
TEST_F(FileListFixture, FirstLetterSearchFindsCharactersBeyondAscii)
{
    // The literals are split because a hexadecimal escape takes in every hex digit that follows.
    // Written in one piece, "\x89clair" would read the c as part of the escape.
    for (const char* name : {"ABC", "\xC3\x89" "clair", "\xC3\x9C" "bung.txt", "\xE4\xB8\xAD.txt", "\xFC" "x.txt"})
        fs.add_file(std::string("C:\\") + name, "");
    read();
    // Two names answer to the same letter in either case, one stored as UTF-8 and one as the
    // single byte 0xFC. The first three steps therefore go back and forth between them. The
    // characters U+00C0 and U+0085 begin no name and leave the cursor alone.
    const std::pair<char32_t, const char*> steps[] = {
        {U'\u00FC', "\xC3\x9C" "bung.txt"}, {U'\u00DC', "\xFC" "x.txt"}, {U'\u00FC', "\xC3\x9C" "bung.txt"},
        {U'\u00E9', "\xC3\x89" "clair"},     {U'\u4E2D', "\xE4\xB8\xAD.txt"}, {U'\u00C0', "\xE4\xB8\xAD.txt"},
        {U'\u0085', "\xE4\xB8\xAD.txt"},     {U'a', "ABC"}};
    for (const auto& [typed, focused] : steps) {
        list.char_typed(typed, CtrlKey::Released);
        EXPECT_EQ(listing.current_file_name, focused) << static_cast<unsigned>(typed);
    }
}

TEST_F(FileListFixture, CtrlLettersAreDriveKeys)
{
    add_entries(3);
    read();
    list.char_typed(4, CtrlKey::Held);  // Ctrl+D
    list.char_typed(26, CtrlKey::Held); // Ctrl+Z
    list.char_typed('E', CtrlKey::Held); // not a control code: nothing
    // Control codes count from 1 and drives from 0: code 4 gives drive 3, code 26 gives drive 25.
    EXPECT_EQ(drive_keys, (std::vector<int>{3, 25}));
    // All the names start with E, so a letter search for the 'E' above would have moved the cursor
    // to position 1. Staying at 0 shows that Ctrl keeps it from being a search.
    EXPECT_EQ(listing.cursor, 0u);
}

// ---- mouse --------------------------------------------------------------------------------

struct ClickCase {
    const char* name;
    int x, y;
    ShiftKey shift;
    std::size_t cursor;
    Marks marks;
};

TEST_F(FileListFixture, ClickHitTest)
{
    using enum ShiftKey;
    // Start: cursor 2, marks {2, 4}. Cells are 112 pixels wide, rows start 8 pixels down.
    const ClickCase cases[] = {
        {"first character column hits nothing", 7, 30, Released, 2, {}},
        {"margin above the first row hits nothing", 50, 7, Released, 2, {}},
        {"row 0 of column 0", 8, 8, Released, 0, {0}},
        {"row 1", 50, 24, Released, 1, {1}},
        {"leading blank of column 1 hits column 0", 119, 24, Released, 1, {1}},
        {"column 1", 120, 24, Released, 11, {11}},
        {"partly visible column 2", 236, 8, Released, 20, {20}},
        {"below the last row", 50, 8 + 10 * Lh, Released, 2, {}},
        {"Shift+click marks", 8, 8, Held, 0, {0, 2, 4}},
        {"Shift+click unmarks", 50, 72, Held, 4, {2}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryFileSystem fresh;
        fresh.add_drive('C');
        for (int n = 0; n < 25; ++n) fresh.add_file("C:\\" + entry_name(n), "");
        Listing l;
        FileList fl{l, fresh, launcher, metrics, intl};
        refresh_listing(l, fresh, dialogs, platform::Owner::MainWindow);
        fl.resize(Width, Height, BarHeight);
        ASSERT_EQ(fl.rows(), 10);
        for (std::size_t p = 0; p < l.count(); ++p) l.records[l.index[p]].marked = (p == 2 || p == 4);
        l.cursor = 2;
        fl.mouse(MouseEvent::LeftDown, c.x, c.y, c.shift);
        // The release completes a plain click. With no double-click before it, it must not start
        // anything, which the empty request list checks.
        fl.mouse(MouseEvent::LeftUp, c.x, c.y, c.shift);
        EXPECT_EQ(l.cursor, c.cursor);
        Marks got;
        for (std::size_t p = 0; p < l.count(); ++p)
            if (l.records[l.index[p]].marked) got.insert(p);
        EXPECT_EQ(got, c.marks);
        EXPECT_TRUE(launcher.requests.empty());
    }
}

TEST_F(FileListFixture, RightSweepGivesTheFirstEntrysOppositeState)
{
    add_entries(30);
    read(); // cursor 0 marked
    // Entry 3 is marked in advance, so the sweep also passes an entry that already has the state
    // it gives out. It has to stay marked, not flip.
    set_state(0, {0, 3});
    const int x = 50;
    const auto y = [](int row) { return 8 + row * Lh + 4; };
    list.mouse(MouseEvent::RightDown, x, y(1), ShiftKey::Released); // 1 was unmarked: the sweep marks
    EXPECT_TRUE(list.captured());
    list.mouse(MouseEvent::Move, x, y(2), ShiftKey::Released);
    list.mouse(MouseEvent::Move, x, y(3), ShiftKey::Released);
    list.mouse(MouseEvent::Move, x, -40, ShiftKey::Released); // off the list: nothing
    list.mouse(MouseEvent::RightUp, x, y(3), ShiftKey::Released);
    EXPECT_FALSE(list.captured());
    EXPECT_EQ(marks(), (Marks{0, 1, 2, 3}));
    EXPECT_EQ(listing.cursor, 3u);
    list.mouse(MouseEvent::Move, x, y(5), ShiftKey::Released); // the sweep is over
    EXPECT_EQ(marks(), (Marks{0, 1, 2, 3}));

    list.mouse(MouseEvent::RightDown, x, y(2), ShiftKey::Released); // 2 was marked: the sweep unmarks
    list.mouse(MouseEvent::Move, x, y(4), ShiftKey::Released);
    list.mouse(MouseEvent::Move, x, y(0), ShiftKey::Released);
    list.mouse(MouseEvent::RightUp, x, y(0), ShiftKey::Released);
    // Just the entries under the pointer at an event change. The pointer was reported over 2, 4
    // and 0, so 3 and 1, which it jumped across, keep their marks.
    EXPECT_EQ(marks(), (Marks{1, 3}));
    EXPECT_EQ(listing.current_file_name, entry_name(0));
}

TEST_F(FileListFixture, DoubleClicksRunTheFocusedEntry)
{
    fs.add_directory("C:\\TOOLS");
    add_entries(5);
    read();
    const int x = 50, y = 8 + Lh + 4; // row 1: ENTRY000.TXT
    list.mouse(MouseEvent::LeftDown, x, y, ShiftKey::Released);
    list.mouse(MouseEvent::LeftUp, x, y, ShiftKey::Released);
    list.mouse(MouseEvent::LeftDoubleClick, x, y, ShiftKey::Released);
    // A double-click holds the mouse until its button is released, so the release reaches the list
    // even when the pointer has left it.
    EXPECT_TRUE(list.captured());
    list.mouse(MouseEvent::LeftUp, x, y, ShiftKey::Released);
    EXPECT_FALSE(list.captured());
    list.mouse(MouseEvent::LeftDown, x, 8, ShiftKey::Released); // row 0: TOOLS
    list.mouse(MouseEvent::LeftUp, x, 8, ShiftKey::Released);
    list.mouse(MouseEvent::RightDoubleClick, x, 8, ShiftKey::Released);
    list.mouse(MouseEvent::RightUp, x, 8, ShiftKey::Released);
    list.mouse(MouseEvent::LeftUp, x, 8, ShiftKey::Released); // no double-click pending any more
    EXPECT_EQ(launcher.requests, (std::vector<LaunchRequest>{{show::Normal, entry_name(0), EntryKind::File},
                                                             {show::MinNoActive, "TOOLS", EntryKind::Directory}}));
}

TEST_F(FileListFixture, MouseIgnoredWithoutStores)
{
    // No refresh has run, so the listing has a window size but no entry stores. A click must
    // return before it looks up a position, captures the mouse or invalidates anything.
    list.resize(Width, Height, BarHeight);
    list.invalidations().take();
    list.mouse(MouseEvent::LeftDown, 50, 8, ShiftKey::Released);
    list.mouse(MouseEvent::RightDown, 50, 8, ShiftKey::Released);
    EXPECT_FALSE(list.captured());
    EXPECT_FALSE(list.invalidations().any());
}

// ---- Backspace on real directories ---------------------------------------------------------

TEST(FileListBackspace, ClimbsToTheRootAndStops)
{
    testing_support::HostFilesFixture f;
    f.write("c/DOS/UTIL/x", "");
    RecordingLauncher launcher;
    TextMetrics metrics{Cw, Lh, 0};
    script::IntlSettings intl;
    FileList list{f.listing, *f.file_system, launcher, metrics, intl};
    int refreshes = 0, path_repaints = 0;
    // The callback just counts, so the test does the refresh itself after each key. A Backspace
    // that asks for nothing is then followed by a refresh that shows the same path again.
    list.on_refresh_request = [&] { ++refreshes; };
    list.on_path_changed = [&] { ++path_repaints; };
    ASSERT_TRUE(f.file_system->change_directory({'C', "\\DOS\\UTIL"}));
    const auto refresh = [&] {
        browser::refresh_listing(f.listing, *f.file_system, f.mem.dialogs, platform::Owner::MainWindow);
        list.after_refresh();
    };
    refresh();
    ASSERT_EQ(f.listing.current_path, "C:\\DOS\\UTIL");
    const char* expected[] = {"C:\\DOS", "C:\\", "C:\\"};
    for (const char* path : expected) {
        list.key_down(Key::Backspace, ShiftKey::Released);
        refresh();
        EXPECT_EQ(f.listing.current_path, path);
    }
    // Three keys but two requests: at the root there is no parent, and the third Backspace asks
    // neither for a refresh nor for a repaint of the path.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(path_repaints, 2);
    EXPECT_EQ(f.listing.current_file_name, "DOS");
}

} // namespace
