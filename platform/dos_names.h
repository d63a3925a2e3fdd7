// DOS names on any file system: wildcard matching, name parts, drive-and-path texts, path
// components and the packed DOS date and time.
#pragma once
#include "platform/ascii_case.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Names equal but for letter case (Unicode's simple case folding, case_folding.h).
bool same_name(std::string_view a, std::string_view b);

// A name split at its last dot: "archive.tar.gz" has the root "archive.tar" and the extension "gz".
struct NameParts {
    std::string_view root;
    std::string_view extension;
    bool has_dot = false;
};
NameParts split_at_last_dot(std::string_view name);

// DOS wildcard rules on root and extension: "?" stands for one character or for nothing at the
// end of its part, "*" for the rest of its part; "*.*" matches every name; letter case ignored
// as same_name ignores it. A character is a UTF-8 sequence, or one byte that is not part of one.
bool wildcard_match(std::string_view pattern, std::string_view name);
bool has_wildcards(std::string_view text);

// The entries "." and ".." of a directory.
bool is_dot_entry(std::string_view name);

// A file or directory as the file service names it: a drive letter and a path that is absolute
// when it starts with "\" or "/" and relative to the drive's current directory otherwise.
struct DosPath {
    char drive = 'C';
    std::string path;
};

// "C:\DIR\X", "C:X", "\DIR\X" or "X"; nothing for an empty text or a drive that is not a letter.
std::optional<DosPath> parse_dos_path(std::string_view text, char current_drive);

// The path's components from the drive's root, "." dropped and ".." applied; nothing when ".."
// would climb above the root. current holds the components of the current directory.
std::optional<std::vector<std::string>> path_components(const std::vector<std::string>& current,
                                                        std::string_view path);

// "\" for the root, else "\A\B".
std::string join_components(const std::vector<std::string>& components);

// The text of a drive and directory as DOS reports it: "C:\" or "C:\A\B".
std::string drive_and_directory(char drive, std::string_view directory);

// A drive and directory as the script functions return it: "C:\" stays, "C:\DIR" becomes
// "C:\DIR\".
std::string with_final_backslash(std::string directory);

// DOS packed date (bits 15-9 years since 1980, 8-5 month, 4-0 day) and time (15-11 hours,
// 10-5 minutes, 4-0 seconds / 2). Dates before 1980 give 1980-01-01, after 2107 2107-12-31.
struct DosStamp {
    std::uint16_t date = (1 << 5) | 1;
    std::uint16_t time = 0;
};
DosStamp pack_dos_stamp(int year, int month, int day, int hour, int minute, int second);

} // namespace platform
