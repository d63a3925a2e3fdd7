#include "library/directory_functions.h"

#include "browser/listing.h"
#include "library/file_spec.h"
#include "script/interpreter.h"

#include <limits>

namespace library {

using platform::DosPath;
using platform::FileSystem;
namespace attr = platform::attr;

namespace {

// A directory argument is copied into a buffer of 257 characters; a longer one would be cut
// into the name of another directory, so it fails instead.
constexpr std::size_t DirectoryArgumentLimit = 256;

enum class DirOperation { Make, Remove, Change };

void directory_operation(Interpreter& in, Call& c, DirOperation op)
{
    c.result.set_integer(0);
    static constexpr err::Code failure[] = {err::DirMakeFailed, err::DirRemoveFailed, err::DirChangeFailed};
    const err::Code fail = failure[static_cast<int>(op)];
    const std::string arg = platform::unquoted_name(c.str(1));
    if (arg.size() > DirectoryArgumentLimit) {
        in.last_error = fail;
        return;
    }
    FileSystem& fs = in.svc.file_system;
    std::string_view path = arg;
    if (arg.size() >= 2 && arg[1] == ':') {
        if (!select_drive(in, arg[0])) return;
        path.remove_prefix(2);
        if (op == DirOperation::Change && path.empty()) return;
    }
    const DosPath target{fs.current_drive(), std::string(path)};
    bool ok = false;
    switch (op) {
    case DirOperation::Make: ok = !path.empty() && fs.make_directory(target); break;
    case DirOperation::Remove: ok = !path.empty() && fs.remove_directory(target); break;
    case DirOperation::Change: ok = !path.empty() && fs.change_directory(target); break;
    }
    if (!ok) in.last_error = fail;
}

// Patterns of "itemizefile" and "itemizedir": separated by blanks, commas and semicolons; one
// holding them is written in double quotes, or is the whole list when that names an existing
// file or directory (spec_list).
constexpr std::string_view PatternSeparators = " ,;";
constexpr std::size_t PatternLimit = 256;

enum class ItemKind { Files, Directories };

// The names matching each pattern in turn, each followed by one blank. A pattern may name a
// directory ("C:\DIR\*.TXT"); the names come without it. A name holding a blank or a
// separator is written in double quotes, so that the list can be handed on as it is.
std::string itemize_patterns(Interpreter& in, std::string_view list, ItemKind kind)
{
    FileSystem& fs = in.svc.file_system;
    const std::uint8_t attributes = kind == ItemKind::Files ? attr::ReadOnly : attr::Directory;
    std::string out;
    for (const std::string& pattern : spec_list(fs, list, PatternSeparators)) {
        if (pattern.size() > PatternLimit) continue;
        auto path = platform::parse_dos_path(pattern, fs.current_drive());
        if (!path) continue;
        const std::size_t sep = path->path.find_last_of("\\/");
        const std::string name = sep == std::string::npos ? path->path : path->path.substr(sep + 1);
        const DosPath directory{path->drive, sep == std::string::npos ? std::string() : path->path.substr(0, sep + 1)};
        for (const platform::FoundFile& file : fs.find(directory, name, attributes, platform::FindKind::All)) {
            out += platform::quoted_name(file.name);
            out += ' ';
        }
    }
    return out;
}

// The marked entries of the listing in display order: plain entries or directories, written
// as itemize_patterns writes them.
std::string itemize_marked(const browser::Listing* listing, ItemKind kind)
{
    std::string out;
    if (!listing) return out;
    for (std::uint32_t number : listing->index) {
        const browser::FileRecord& record = listing->records[number];
        const bool is_dir = (record.attributes & attr::Directory) != 0;
        if (!record.marked || is_dir != (kind == ItemKind::Directories)) continue;
        out += platform::quoted_name(record.name);
        out += ' ';
    }
    return out;
}

void itemize(Interpreter& in, Call& c, ItemKind kind)
{
    const std::string& list = c.str(1);
    // Just the empty string selects the marked entries; a single blank already counts as a pattern
    // list. With no listing the marked form gives an empty string.
    c.result.set_string(list.empty() ? itemize_marked(browser::listing_of(in), kind) : itemize_patterns(in, list, kind));
}

} // namespace

void fn_logdisk(Interpreter& in, Call& c)
{
    c.result.set_integer(0);
    const std::string& arg = c.str(1);
    if (arg.empty()) {
        in.last_error = err::LogDiskIllegal;
        return;
    }
    // Only the first character matters: "D", "D:" and "D:\DIR" all ask for drive D.
    select_drive(in, arg[0]);
}

void fn_dirmake(Interpreter& in, Call& c) { directory_operation(in, c, DirOperation::Make); }
void fn_dirremove(Interpreter& in, Call& c) { directory_operation(in, c, DirOperation::Remove); }
void fn_dirchange(Interpreter& in, Call& c) { directory_operation(in, c, DirOperation::Change); }

void fn_dirget(Interpreter& in, Call& c)
{
    c.result.set_string(platform::with_final_backslash(platform::current_drive_and_directory(in.svc.file_system)));
}

void fn_dirhome(Interpreter& in, Call& c)
{
    // An unknown program directory gives an empty string and sets no error here.
    c.result.set_string(in.svc.file_system.program_directory().value_or(std::string()));
}

// Adds up the free bytes of the listed drives, taking the first character of an entry as its
// letter. Entries that do not start with a letter and drives whose space cannot be read add
// nothing, and a drive listed twice counts twice. An overlong entry ends the sum with result 0.
void fn_disksize(Interpreter& in, Call& c)
{
    c.result.set_integer(0);
    std::uint64_t total = 0;
    for (const std::string& entry : split_list(c.str(1), " \t")) {
        if (entry.size() > SpecEntryLimit) {
            in.last_error = err::FileSizeOverrun;
            return;
        }
        const char letter = platform::upper_case(entry[0]);
        if (letter < 'A' || letter > 'Z') continue;
        if (auto space = in.svc.file_system.free_space(letter))
            total += space->available_clusters * space->bytes_per_cluster();
    }
    // Script integers have 32 bits with a sign, so a total of 3000000000 is reported as
    // 2147483647.
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    c.result.set_integer(static_cast<std::int32_t>(total > max ? max : total));
}

void fn_itemizefile(Interpreter& in, Call& c) { itemize(in, c, ItemKind::Files); }
void fn_itemizedir(Interpreter& in, Call& c) { itemize(in, c, ItemKind::Directories); }

} // namespace library
