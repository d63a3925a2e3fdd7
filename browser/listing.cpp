#include "browser/listing.h"

#include "platform/dos_names.h"
#include "platform/split_list.h"
#include "platform/text_columns.h"
#include "script/drive_selection.h"
#include "script/error_report.h"
#include "script/interpreter.h"
#include "script/messages.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace browser {

namespace attr = platform::attr;

Listing* listing_of(script::Interpreter& in) { return dynamic_cast<Listing*>(in.function_data); }

namespace {

// Reserves room for entries in one store; false when memory cannot be had. The listing counts
// its capacity in steps of 100 entries, while the store itself grows geometrically, so that a
// large directory is not copied over and over.
template <typename T>
bool reserve(std::vector<T>& store, std::size_t entries, const std::function<bool(std::size_t)>& memory_for)
{
    if (memory_for && !memory_for(entries)) return false;
    try {
        if (entries > store.capacity()) store.reserve(std::max(entries, store.capacity() * 2));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

struct Reader {
    Listing& listing;
    platform::Dialogs& dialogs;
    platform::Owner owner;

    void report(int number) { script::error_box(dialogs, owner, number); }

    // Both stores grow together by one step; the capacity counts only once both have grown.
    bool grow()
    {
        const std::size_t entries = listing.capacity + GrowthStep;
        if (!reserve(listing.records, entries, listing.memory_for)) {
            report(msg::ListStoreGrow);
            return false;
        }
        if (!reserve(listing.index, entries, listing.memory_for)) {
            report(msg::ListIndexGrow);
            return false;
        }
        listing.capacity = entries;
        return true;
    }

    // Makes room at once for entries a search found, so that the stores are not copied as they
    // grow; the capacity still counts in steps of 100 (grow), each step asking memory_for.
    void expect(std::size_t entries)
    {
        const std::size_t total = listing.records.size() + entries;
        try {
            if (total > listing.records.capacity()) listing.records.reserve(total);
            if (total > listing.index.capacity()) listing.index.reserve(total);
        } catch (const std::bad_alloc&) {
            // The steps of grow() find out what memory there is.
        }
    }

    bool add(platform::FoundFile& found)
    {
        if (listing.count() >= listing.capacity && !grow()) return false;
        // Hidden names are never listed; "." and ".." are, where the search finds them (below
        // a drive's root), so that the list always offers the way up.
        if (!found.name.empty() && found.name[0] == '.' && !platform::is_dot_entry(found.name)) return true;
        listing.index.push_back(static_cast<std::uint32_t>(listing.records.size()));
        // In display columns. A name takes no more columns than bytes, so only a name longer
        // in bytes than the longest so far can be longer on the screen.
        if (found.name.size() > listing.longest_name)
            listing.longest_name = std::max(listing.longest_name, platform::text_columns(found.name));
        listing.records.push_back(FileRecord{found.attributes, found.stamp.time, found.stamp.date, found.size,
                                             std::move(found.name), 0, found.details});
        return true;
    }
};

// A filespec pattern names files of the current directory only: one with a drive or a
// directory would list names that do not lie here, so it matches nothing.
bool local_pattern(std::string_view pattern) { return pattern.find_first_of(":\\/") == std::string_view::npos; }

// The key of the KIND order: up to 3 characters after the first dot from the second character on.
std::string_view kind_key(std::string_view name)
{
    const std::size_t dot = name.size() > 1 ? name.find('.', 1) : std::string_view::npos;
    if (dot == std::string_view::npos) return {};
    return name.substr(dot + 1, 3);
}

// An entry's place in one order, packed for a fast sort of large listings: the top bit sets
// files after directories, the 63 bits below hold the order's key (smaller first) and, in the
// bits the key leaves free, the name's first bytes after the ones the key already holds;
// equal packed keys fall back to the whole name byte by byte, so the packing only decides
// sooner what the name comparison would.
struct SortKey {
    std::uint64_t key;
    std::uint64_t more; // the next 8 bytes of the name after those the key holds
};

constexpr std::uint64_t FileBit = std::uint64_t{1} << 63;

// The name's bytes from first on, as many as fit in bits bits, big-endian and zero-padded
// (names hold no NUL, so a shorter name comes first, as in the byte comparison).
std::uint64_t name_bytes(std::string_view name, std::size_t first, unsigned bits)
{
    if constexpr (std::endian::native == std::endian::little) {
        // Where 8 bytes are there, one load does it (long names are the common case).
        if (first + 8 <= name.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, name.data() + first, 8);
            word = __builtin_bswap64(word);
            return bits == 64 ? word : word >> (64 - bits);
        }
    }
    std::uint64_t k = 0;
    for (unsigned i = 0; i < bits / 8; ++i) {
        const std::size_t at = first + i;
        k = (k << 8) | (at < name.size() ? static_cast<unsigned char>(name[at]) : 0u);
    }
    return k;
}

SortKey sort_key(const FileRecord& r, SortOrder sort)
{
    std::uint64_t k = 0;
    std::size_t held = 0; // the name's bytes 0 .. held-1 are decided by the key
    switch (sort) {
    case SortOrder::Size: {
        // Largest first. A host file is smaller than 2^63 bytes (its size is a signed 64-bit
        // number), so the whole size fits below the file bit.
        k = (FileBit - 1) - std::min(r.size, FileBit - 1);
        held = 0;
        break;
    }
    case SortOrder::Kind: {
        // Up to 3 bytes, zero-padded: names hold no NUL, so this keeps the byte order; then
        // the name's first 4 bytes.
        const std::string_view ext = kind_key(r.name);
        for (std::size_t i = 0; i < 3; ++i) k = (k << 8) | (i < ext.size() ? static_cast<unsigned char>(ext[i]) : 0u);
        k = (k << 32) | name_bytes(r.name, 0, 32);
        held = 4;
        break;
    }
    case SortOrder::Date: // newest first, then the name's first 3 bytes
        k = ((0xFFFFFFFFu - ((std::uint64_t{r.date} << 16) | r.time)) << 24) | name_bytes(r.name, 0, 24);
        held = 3;
        break;
    case SortOrder::Name:
    default: {
        // The first byte as a signed value, then the name's bytes 1 to 6 (byte 0 is equal
        // whenever the first keys are).
        const auto first = static_cast<std::uint64_t>(static_cast<signed char>(r.name.empty() ? 0 : r.name[0]) + 128);
        k = (first << 48) | name_bytes(r.name, 1, 48);
        held = 7;
        break;
    }
    }
    // Many names of a large directory share their first bytes: the next 8 decide most ties
    // without a comparison of whole names.
    return SortKey{(r.is_directory() ? 0 : FileBit) | k, name_bytes(r.name, held, 64)};
}

// The one comparison of every order: whether b (key kb) comes before a (key ka). The records'
// names are read only when both words of the keys are equal. Inlined into the sort, which
// calls it a few million times for a large directory.
[[gnu::always_inline]] inline bool key_precedes(const SortKey& kb, const FileRecord& b, const SortKey& ka,
                                                const FileRecord& a)
{
    if (kb.key != ka.key) return kb.key < ka.key;
    if (kb.more != ka.more) return kb.more < ka.more;
    return b.name < a.name;
}

struct SortItem {
    SortKey key;
    std::uint32_t number;
};

// A large listing is keyed and sorted in two or four parts on as many threads, then merged:
// the sort is most of the listing's own work for a directory of a million entries. What no
// thread can be started for runs here.
constexpr std::size_t EntriesPerPart = 128 * 1024;

template <typename Fill, typename Less>
void sort_items(std::vector<SortItem>& items, Fill fill, Less less)
{
    // The number of processors is read (from /sys) only for a listing that could use them.
    const std::size_t cores = items.size() < 2 * EntriesPerPart ? 1 : std::thread::hardware_concurrency();
    std::size_t parts = 1;
    while (parts < 4 && parts * 2 <= cores && items.size() >= parts * 2 * EntriesPerPart) parts *= 2;
    const auto bound = [&](std::size_t p) { return items.begin() + static_cast<std::ptrdiff_t>(items.size() * p / parts); };
    std::vector<std::thread> pool;
    // Each thread runs one task; the first is this thread's own.
    const auto run_all = [&](std::size_t tasks, const auto& task) {
        std::size_t started = 1;
        try {
            for (; started < tasks; ++started) pool.emplace_back(task, started);
        } catch (const std::system_error&) {
            // Fewer threads: the rest runs here.
        }
        task(0);
        for (std::size_t t = started; t < tasks; ++t) task(t);
        for (std::thread& t : pool) t.join();
        pool.clear();
    };
    run_all(parts, [&](std::size_t p) {
        const auto first = bound(p), last = bound(p + 1);
        fill(first, last);
        std::sort(first, last, less);
    });
    if (parts == 1) return;
    std::vector<SortItem> merged(items.size());
    for (std::size_t width = 1; width < parts; width *= 2) {
        // Parts p and p + width become one run, written to merged, which then holds the runs.
        run_all(parts / (2 * width), [&](std::size_t m) {
            const std::size_t p = m * 2 * width;
            std::merge(bound(p), bound(p + width), bound(p + width), bound(p + 2 * width),
                       merged.begin() + (bound(p) - items.begin()), less);
        });
        items.swap(merged);
    }
}

void sort_index(Listing& listing)
{
    const SortOrder sort = listing.requested_sort;
    const std::vector<FileRecord>& records = listing.records;
    const std::vector<std::uint32_t>& index = listing.index;
    std::vector<SortItem> items(index.size());
    const auto fill = [&](std::vector<SortItem>::iterator first, std::vector<SortItem>::iterator last) {
        for (auto item = first; item != last; ++item) {
            const std::uint32_t number = index[static_cast<std::size_t>(item - items.begin())];
            *item = SortItem{sort_key(records[number], sort), number};
        }
    };
    sort_items(items, fill, [&records](const SortItem& b, const SortItem& a) {
        return key_precedes(b.key, records[b.number], a.key, records[a.number]);
    });
    for (std::size_t i = 0; i < items.size(); ++i) listing.index[i] = items[i].number;
}

} // namespace

void DirRead(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, platform::Owner owner)
{
    Reader reader{listing, dialogs, owner};
    listing.records = {};
    listing.index = {};
    listing.allocated = false;
    listing.capacity = 0;
    listing.longest_name = 0;
    if (!reserve(listing.records, GrowthStep, listing.memory_for)) {
        reader.report(msg::ListStoreAlloc);
        return;
    }
    if (!reserve(listing.index, GrowthStep, listing.memory_for)) {
        listing.records = {};
        reader.report(msg::ListIndexAlloc);
        return;
    }
    listing.allocated = true;
    listing.capacity = GrowthStep;

    const platform::DosPath here{fs.current_drive(), {}};
    // A listing that shows names only reads no entry's status where the directory tells the
    // kind; the details are read when shown or sorted by.
    listing.details.reset();
    const platform::FindFields fields = needs_details(listing) ? platform::FindFields::All
                                                               : platform::FindFields::NamesAndKinds;
    if (fields == platform::FindFields::NamesAndKinds) listing.details = fs.detail_reader(here);
    const std::vector<std::string> patterns = platform::split_list(listing.filespec, " ,;");
    // With the one pattern "*.*" the directory search already finds every file the file pass
    // would, in the same order: one read of the directory gives both passes.
    const bool one_search = patterns.size() == 1 && patterns[0] == "*.*";
    std::vector<platform::FoundFile> found =
        fs.find_for_listing(here, "*.*", attr::Directory,
                            one_search ? platform::FindKind::All : platform::FindKind::DirectoriesOnly, fields);
    reader.expect(found.size());
    for (platform::FoundFile& entry : found)
        if ((entry.attributes & attr::Directory) && !reader.add(entry)) break;
    if (one_search) {
        for (platform::FoundFile& entry : found)
            if (!(entry.attributes & attr::Directory) && !reader.add(entry)) break;
    } else {
        for (const std::string& pattern : patterns) {
            if (!local_pattern(pattern)) continue;
            found = fs.find_for_listing(here, pattern, attr::ReadOnly, platform::FindKind::All, fields);
            reader.expect(found.size());
            for (platform::FoundFile& entry : found)
                if (!reader.add(entry)) break;
        }
    }
    listing.column_width = listing.display_type == DisplayType::Short ? listing.longest_name : LongColumnWidth;
    listing.applied_sort = NotSorted;
}

bool needs_details(const Listing& listing)
{
    return listing.display_type == DisplayType::Long || listing.requested_sort == SortOrder::Size ||
           listing.requested_sort == SortOrder::Date;
}

void read_details(Listing& listing, FileRecord& record)
{
    if (record.details) return;
    record.details = true;
    const auto found = listing.details ? listing.details->read(record.name) : std::nullopt;
    // The kind stays as listed: it decided the entry's place and how it opens.
    const std::uint8_t kind = record.attributes & (attr::Directory | attr::Hidden);
    if (!found) {
        const platform::DosStamp none = platform::pack_dos_stamp(1980, 1, 1, 0, 0, 0);
        record.date = none.date;
        record.time = none.time;
        record.size = 0;
        return;
    }
    record.attributes = static_cast<std::uint8_t>((found->attributes & ~(attr::Directory | attr::Hidden)) | kind);
    record.date = found->stamp.date;
    record.time = found->stamp.time;
    record.size = record.is_directory() ? 0 : found->size;
}

void read_all_details(Listing& listing)
{
    for (FileRecord& record : listing.records) read_details(listing, record);
}

bool must_precede(const FileRecord& b, const FileRecord& a, SortOrder sort)
{
    return key_precedes(sort_key(b, sort), b, sort_key(a, sort), a);
}

void DirSort(Listing& listing, platform::Dialogs& dialogs, platform::Owner owner)
{
    if (!listing.allocated) {
        script::error_box(dialogs, owner, msg::ListStoreLockForSort);
        return;
    }
    const auto requested = static_cast<int>(listing.requested_sort);
    if (listing.count() > 1 && requested != listing.applied_sort) {
        if (listing.requested_sort == SortOrder::Size || listing.requested_sort == SortOrder::Date)
            read_all_details(listing);
        listing.applied_sort = requested;
        sort_index(listing);
    }
    listing.cursor = 0;
    if (listing.count() > 0) {
        FileRecord& first = listing.records[listing.index[0]];
        listing.current_file_name = first.name;
        listing.current_file_attributes = first.attributes;
        first.marked = 1;
    } else {
        listing.current_file_name.clear();
        listing.current_file_attributes = 0;
    }
}

void refresh_listing(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, platform::Owner owner)
{
    listing.current_path = current_drive_and_directory(fs);
    DirRead(listing, fs, dialogs, owner);
    DirSort(listing, dialogs, owner);
}

void change_listing_directory(Listing& listing, platform::FileSystem& fs, std::string_view path)
{
    if (const auto dos = platform::parse_dos_path(path, fs.current_drive())) fs.change_directory(*dos);
    listing.current_path = current_drive_and_directory(fs);
}

void remember_return_directory(Listing& listing, platform::FileSystem& fs)
{
    listing.return_directory = current_drive_and_directory(fs);
}

err::Code change_to_return_directory(Listing& listing, platform::FileSystem& fs)
{
    const std::string& dir = listing.return_directory;
    if (dir.size() < 2 || dir[1] != ':') return err::None;
    err::Code code = script::select_drive(fs, dir[0]);
    if (code == err::None && !fs.change_directory({platform::upper_case(dir[0]), dir.substr(2)}))
        code = err::DirChangeFailed;
    listing.current_path = dir;
    return code;
}

} // namespace browser
