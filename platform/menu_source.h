// Opening and reading the menu file: open by name with a search, re-open by the remembered
// path, the file's stamp, and the work area the whole file is read into.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file's modification time at full resolution: an edit that keeps the size still
// changes it.
struct FileStamp {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    auto operator<=>(const FileStamp&) const = default;
};

// One opened menu file, read from its start; closed when destroyed.
class MenuFile {
public:
    virtual ~MenuFile() = default;
    virtual FileStamp stamp() = 0;
    virtual std::uint64_t length() = 0;
    // Reads up to max bytes: the number read (0 at the end of the file), or nothing on a read error.
    virtual std::optional<std::size_t> read(char* into, std::size_t max) = 0;
};

// Why the work area for the file could not be had.
enum class BlockFault { None, Allocate, Lock };

class MenuSource {
public:
    virtual ~MenuSource() = default;
    // Opens the file by name with the platform's search; on success full_path is the path
    // it was found under, so that a later re-open finds the same file without searching.
    virtual std::unique_ptr<MenuFile> open(std::string_view name, std::string& full_path) = 0;
    // Opens the file under a path an earlier open returned, without searching.
    virtual std::unique_ptr<MenuFile> reopen(std::string_view full_path) = 0;
    // Makes block a work area of size bytes (the file plus its terminating NUL).
    virtual BlockFault get_block(std::string& block, std::size_t size) = 0;
};

} // namespace platform
