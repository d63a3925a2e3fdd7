// DOS file specs: parsing a spec as a source or a destination, and mapping a found name onto
// a destination. Shared by the file and directory functions.
#pragma once
#include "platform/file_system.h"
#include "platform/split_list.h"
#include "script/dispatcher.h"
#include "script/drive_selection.h"
#include "script/error_codes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace library {

using script::Interpreter;

using script::current_drive_letter;
using script::DriveGuard;
using script::select_drive;
using platform::split_list;

enum class SpecRole { Source, Destination };

// A parsed file spec. Host names keep their letter case, so the parts keep the case they were
// written in; every comparison ignores it. The name is split at its last dot, as the wildcard
// rules do, and nothing is cut: a long name names exactly that file.
struct FileSpec {
    char drive = 'C';
    std::string directory; // from the root, beginning and ending with "\"
    std::string root;
    std::string extension; // without the dot
    bool root_wild = false;
    bool extension_wild = false;
    bool dot = false; // the name was written with a dot (a trailing dot is part of the name)

    platform::DosPath directory_path() const { return {drive, directory}; }
    // root[.extension] as written, the search pattern of a source
    std::string name() const;
    // directory + name
    platform::DosPath path() const { return {drive, directory + name()}; }
};

// Parses a spec; nothing when it does not parse (the last error code may then hold the error of
// a drive selection). default_drive 0 means the current drive. A directory part that does not
// start at the root is taken from the drive's current directory ("SUB\*.TXT", "C:X.TXT").
std::optional<FileSpec> parse_file_spec(Interpreter& in, std::string_view spec, SpecRole role, char default_drive = 0);

// The target name for a found name: the destination's directory with its root and extension,
// "*" parts taken from the found name, which keeps its dot as it is ("q." stays "q."). A fixed
// name is taken as written, a trailing dot included; "*." asks for names without extension.
std::string map_found_name(const FileSpec& destination, std::string_view found);

// The files a source spec names, found before anything is written: only normal and read-only
// files of the given attributes that are regular host files. A name without "*" or "?" means
// one file: the one spelled exactly so, else the first that differs only in letter case, in
// byte order.
std::vector<platform::FoundFile> matching_files(platform::FileSystem& fs, const FileSpec& spec, std::uint8_t attributes);

// COM1-COM4 and LPT1-LPT3, with or without a colon, any letter case: the device's name, else "".
std::string device_name(std::string_view text);

// Whether a text names an existing file or directory as the one-name rule finds it (a relative
// name in its drive's current directory).
bool names_existing(platform::FileSystem& fs, std::string_view text);

// The specs or names a list of the file and directory functions means (platform::name_list):
// the whole text when it names an existing file or directory, else its entries, one written
// in double quotes holding blanks and separators.
std::vector<std::string> spec_list(platform::FileSystem& fs, std::string_view list, std::string_view separators);

// An entry of a spec list may have at most this many characters.
constexpr std::size_t SpecEntryLimit = 257;

} // namespace library
