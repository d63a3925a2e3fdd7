// The browser's in-memory directory: the records read from the current directory, the display
// order, the cursor and marks, the display settings, the current path and the return directory.
#pragma once
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "script/error_codes.h"
#include "script/function_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace script { struct Interpreter; }

namespace browser {

enum class SortOrder : int { Name = 0, Size = 1, Kind = 2, Date = 3 };
enum class DisplayType : int { Short = 0, Long = 1, Pcx = 2 };

// One listed entry, filled from the find result. The name is the host's full name; the size
// is 64-bit so that files beyond 4 GiB show and sort by their real size. A listing that shows
// only names (SHORT or PCX, in NAME or KIND order) reads each entry's name and kind only; its
// date, time, size and read-only bit are read when first shown or sorted by (read_details).
struct FileRecord {
    std::uint8_t attributes = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint64_t size = 0;
    std::string name;
    std::uint16_t marked = 0;
    bool details = true; // attributes, date, time and size are read

    bool is_directory() const { return (attributes & platform::attr::Directory) != 0; }
};

constexpr int NotSorted = -1;
constexpr std::size_t GrowthStep = 100;
constexpr std::size_t LongColumnWidth = 43;
constexpr std::size_t FilespecLimit = 64;

// The listing is plain state owned by the program (one per instance); the file list draws from
// it, and the functions of the file list reach it through the interpreter's function data.
struct Listing : script::FunctionData {
    // The file display segment: records in the order DirRead found them; they never move.
    std::vector<FileRecord> records;
    // The file index segment: one record number per entry, in display order.
    std::vector<std::uint32_t> index;
    bool allocated = false;     // both stores exist
    std::size_t capacity = 0;   // entries both stores can hold
    std::size_t longest_name = 0; // in display columns
    SortOrder requested_sort = SortOrder::Name;
    int applied_sort = NotSorted;
    DisplayType display_type = DisplayType::Short;
    std::size_t column_width = 0;
    std::string filespec = "*.*";
    std::string current_path;
    std::size_t cursor = 0;
    std::string current_file_name;
    std::uint8_t current_file_attributes = 0;
    std::string return_directory;

    // Reads the details the last DirRead left unread, from the directory it read.
    std::shared_ptr<platform::DetailReader> details;

    // Whether memory can be had for stores of this many entries (the platform's answer; a
    // test may make memory run out). Empty: whatever the allocator gives.
    std::function<bool(std::size_t entries)> memory_for;

    std::size_t count() const { return index.size(); }
};

// Discards the old listing and reads the current directory: all directories, then the files of
// each pattern of the filespec list. Failures are shown in the error box owned by owner.
// The listing the interpreter carries for the functions of the file list; none without one.
Listing* listing_of(script::Interpreter& in);

void DirRead(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, platform::Owner owner);

// Brings the index into the requested order if the applied order differs, then puts the cursor
// on the first entry and marks it.
void DirSort(Listing& listing, platform::Dialogs& dialogs, platform::Owner owner);

// Whether the display type or the requested order needs the entries' dates, times and sizes:
// LONG, or the SIZE or DATE order.
bool needs_details(const Listing& listing);

// Reads the date, time, size and read-only bit of a record whose DirRead left them unread, from
// the directory the listing was read from, as the entry is now. An entry that is gone by then
// keeps its name and kind and shows size 0 and the date 1980-01-01 00:00 until the next refresh.
void read_details(Listing& listing, FileRecord& record);
// The same for every record of the listing.
void read_all_details(Listing& listing);

// Whether entry b must come before entry a in the order of the sort.
bool must_precede(const FileRecord& b, const FileRecord& a, SortOrder sort);

// The refresh message's listing work: the current path, DirRead, DirSort. The file list then
// recomputes its layout and scrolls to the top.
void refresh_listing(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, platform::Owner owner);

// The browser names the current drive and directory as the file service reports it.
using platform::current_drive_and_directory;

// Makes a directory of the current path's drive current (a failure changes nothing) and takes
// the current path back from the file service.
void change_listing_directory(Listing& listing, platform::FileSystem& fs, std::string_view path);

// Before a menu command runs, and at "setdisplay": the current drive and directory becomes the
// directory the browser returns to.
void remember_return_directory(Listing& listing, platform::FileSystem& fs);

// After a menu command: selects the return directory's drive, then makes its directory current,
// and copies it into the current path. Returns the error code for the last error code (a drive
// selection code, or 1031 for the directory); 0 when it worked or nothing was remembered.
err::Code change_to_return_directory(Listing& listing, platform::FileSystem& fs);

} // namespace browser
