#include "browser/listing.h"

#include "library/file_spec.h"
#include "shell/error_report.h"
#include "shell/messages.h"

#include <algorithm>
#include <new>

namespace browser {

namespace attr = platform::attr;

namespace {

// Reserves room for entries in one store; false when memory cannot be had.
template <typename T>
bool reserve(std::vector<T>& store, std::size_t entries, const std::function<bool(std::size_t)>& memory_for)
{
    if (memory_for && !memory_for(entries)) return false;
    try {
        store.reserve(entries);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

struct Reader {
    Listing& listing;
    platform::Dialogs& dialogs;
    platform::Owner owner;

    void report(int number) { shell::error_box(dialogs, owner, number); }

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

    bool add(const platform::FoundFile& found)
    {
        if (listing.count() >= listing.capacity && !grow()) return false;
        if (!found.name.empty() && found.name[0] == '.') return true;
        listing.index.push_back(static_cast<std::uint32_t>(listing.records.size()));
        listing.records.push_back(FileRecord{found.attributes, found.stamp.time, found.stamp.date, found.size, found.name, 0});
        listing.longest_name = std::max(listing.longest_name, found.name.size());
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
    for (const platform::FoundFile& found : fs.find(here, "*.*", attr::Directory, platform::FindKind::DirectoriesOnly)) {
        if (!(found.attributes & attr::Directory)) continue;
        if (!reader.add(found)) break;
    }
    for (const std::string& pattern : library::split_list(listing.filespec, " ,;")) {
        if (!local_pattern(pattern)) continue;
        for (const platform::FoundFile& found : fs.find(here, pattern, attr::ReadOnly, platform::FindKind::All))
            if (!reader.add(found)) break;
    }
    listing.column_width = listing.display_type == DisplayType::Short ? listing.longest_name : LongColumnWidth;
    listing.applied_sort = NotSorted;
}

bool must_precede(const FileRecord& b, const FileRecord& a, SortOrder sort)
{
    if (a.is_directory() != b.is_directory()) return b.is_directory();
    switch (sort) {
    case SortOrder::Size:
        if (a.size != b.size) return b.size > a.size;
        break;
    case SortOrder::Kind: {
        const int c = kind_key(b.name).compare(kind_key(a.name));
        if (c != 0) return c < 0;
        break;
    }
    case SortOrder::Date:
        if (a.date != b.date) return b.date > a.date;
        if (a.time != b.time) return b.time > a.time;
        break;
    case SortOrder::Name:
    default: {
        const auto fa = static_cast<signed char>(a.name.empty() ? 0 : a.name[0]);
        const auto fb = static_cast<signed char>(b.name.empty() ? 0 : b.name[0]);
        if (fa != fb) return fb < fa;
        break;
    }
    }
    return b.name < a.name;
}

void DirSort(Listing& listing, platform::Dialogs& dialogs, platform::Owner owner)
{
    if (!listing.allocated) {
        shell::error_box(dialogs, owner, msg::ListStoreLockForSort);
        return;
    }
    const auto requested = static_cast<int>(listing.requested_sort);
    if (listing.count() > 1 && requested != listing.applied_sort) {
        listing.applied_sort = requested;
        const SortOrder sort = listing.requested_sort;
        const std::vector<FileRecord>& records = listing.records;
        std::sort(listing.index.begin(), listing.index.end(), [&](std::uint32_t x, std::uint32_t y) {
            return must_precede(records[x], records[y], sort);
        });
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

std::string current_drive_and_directory(platform::FileSystem& fs)
{
    const char drive = fs.current_drive();
    return platform::drive_and_directory(drive, fs.current_directory(drive).value_or("\\"));
}

void remember_return_directory(Listing& listing, platform::FileSystem& fs)
{
    listing.return_directory = current_drive_and_directory(fs);
}

err::Code change_to_return_directory(Listing& listing, platform::FileSystem& fs)
{
    const std::string& dir = listing.return_directory;
    if (dir.size() < 2 || dir[1] != ':') return err::None;
    err::Code code = library::select_drive(fs, dir[0]);
    if (code == err::None && !fs.change_directory({platform::upper_case(dir[0]), dir.substr(2)}))
        code = err::DirChangeFailed;
    listing.current_path = dir;
    return code;
}

} // namespace browser
