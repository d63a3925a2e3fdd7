#include "library/file_spec.h"

#include "script/drive_selection.h"
#include "script/interpreter.h"

namespace library {

using platform::upper_case;

std::string FileSpec::name() const
{
    std::string out = root;
    // A final dot is kept even without an extension, so "README." and "README" stay different
    // patterns.
    if (dot || !extension.empty()) {
        out += '.';
        out += extension;
    }
    return out;
}

// A pattern with wildcards returns its matches, less those flagged special. A plain name returns
// at most one file, even where names differing in case exist side by side: the exact spelling
// wins, otherwise the lowest in byte order. For "README.txt", "README.TXT" is taken before
// "Readme.txt".
std::vector<platform::FoundFile> matching_files(platform::FileSystem& fs, const FileSpec& spec, std::uint8_t attributes)
{
    const std::string pattern = spec.name();
    std::vector<platform::FoundFile> found = fs.find(spec.directory_path(), pattern, attributes, platform::FindKind::All);
    std::erase_if(found, [](const platform::FoundFile& f) { return f.special; });
    if (platform::has_wildcards(pattern)) return found;
    const platform::FoundFile* best = nullptr;
    for (const platform::FoundFile& f : found) {
        if (!platform::same_name(f.name, pattern)) continue; // the wildcard rules ignore a final dot
        if (f.name == pattern) {
            best = &f;
            break;
        }
        if (!best || f.name < best->name) best = &f;
    }
    if (!best) return {};
    return {*best};
}

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The current directory of a drive, read with the drive selected as DOS needs, ending in "\".
std::optional<std::string> current_directory_of(Interpreter& in, char drive)
{
    platform::FileSystem& fs = in.svc.file_system;
    const char remembered = fs.current_drive();
    if (!select_drive(in, drive)) return std::nullopt;
    std::optional<std::string> dir = fs.current_directory(drive);
    // Switches back before looking at dir, so a directory that cannot be read does not leave the
    // wrong drive selected.
    if (!select_drive(in, remembered)) return std::nullopt;
    if (!dir) return std::nullopt;
    if (dir->empty() || dir->back() != '\\') *dir += '\\';
    return dir;
}

} // namespace

std::optional<FileSpec> parse_file_spec(Interpreter& in, std::string_view spec, SpecRole role, char default_drive)
{
    if (spec.empty()) return std::nullopt;
    FileSpec out;
    out.drive = default_drive ? upper_case(default_drive) : current_drive_letter(in);
    if (spec.size() >= 2 && spec[1] == ':') {
        out.drive = upper_case(spec[0]);
        spec.remove_prefix(2);
    }
    const std::size_t last_sep = spec.find_last_of("\\/");
    std::string_view written_dir = last_sep == std::string_view::npos ? std::string_view() : spec.substr(0, last_sep + 1);
    const std::string_view name = last_sep == std::string_view::npos ? spec : spec.substr(last_sep + 1);
    if (!written_dir.empty() && is_separator(written_dir[0])) {
        out.directory = std::string(written_dir);
    } else {
        auto current = current_directory_of(in, out.drive);
        if (!current) return std::nullopt;
        out.directory = *current + std::string(written_dir);
    }
    for (char& c : out.directory)
        if (c == '/') c = '\\';

    const platform::NameParts parts = platform::split_at_last_dot(name);
    out.root = std::string(parts.root);
    out.extension = std::string(parts.extension);
    out.dot = parts.has_dot;
    // Catches specs that name no file, such as "D:" or "\DIR\".
    if (out.root.empty()) return std::nullopt;
    if (role == SpecRole::Source) {
        out.root_wild = platform::has_wildcards(out.root);
        out.extension_wild = platform::has_wildcards(out.extension);
        return out;
    }
    // A destination part is either fixed or exactly "*", because the mapping replaces a part as a
    // whole. "A*.TXT" is therefore refused here, though it is valid as a source.
    out.root_wild = out.root == "*";
    out.extension_wild = out.extension == "*";
    if (!out.root_wild && platform::has_wildcards(out.root)) return std::nullopt;
    if (!out.extension_wild && platform::has_wildcards(out.extension)) return std::nullopt;
    return out;
}

// Found "REPORT.TXT" becomes "\BAK\REPORT.OLD" through "\BAK\*.OLD" and keeps its name through
// "\BAK\*.*".
std::string map_found_name(const FileSpec& destination, std::string_view found)
{
    const platform::NameParts parts = platform::split_at_last_dot(found);
    std::string out = destination.directory;
    out += destination.root_wild ? parts.root : std::string_view(destination.root);
    // A name without a dot gets none from "*.*". In the other branch, "NAME." keeps its final dot,
    // while "*." turns "REPORT.TXT" into "REPORT".
    if (destination.extension_wild) {
        if (parts.has_dot) {
            out += '.';
            out += parts.extension;
        }
    } else if (!destination.extension.empty() || (destination.dot && !destination.root_wild)) {
        out += '.';
        out += destination.extension;
    }
    return out;
}

bool names_existing(platform::FileSystem& fs, std::string_view text)
{
    auto path = platform::parse_dos_path(text, fs.current_drive());
    return path && fs.attributes(*path).has_value();
}

std::vector<std::string> spec_list(platform::FileSystem& fs, std::string_view list, std::string_view separators)
{
    return platform::name_list(list, separators, [&fs](std::string_view text) { return names_existing(fs, text); });
}

// Gives the device in capitals without its colon, so "lpt1:" yields "LPT1"; an empty result means
// no device. The whole text must match, so callers with an extension pass the root.
std::string device_name(std::string_view text)
{
    std::string upper = platform::upper_text(text);
    if (!upper.empty() && upper.back() == ':') upper.pop_back();
    for (std::string_view device : {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"})
        if (upper == device) return upper;
    return {};
}

} // namespace library
