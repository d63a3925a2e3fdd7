// Opening and reading the menu file: open by name with a search, re-open by the remembered
// path, the file's stamp, and the work area the whole file is read into.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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

// The work area a menu file is read into: bytes not cleared, aligned to 64. A copy into a
// buffer of another alignment (the kernel's read from the page cache among them) can run
// several times slower on some processors.
class MenuBlock {
public:
    static constexpr std::size_t Alignment = 64;

    // Replaces the area by one of size bytes; false (and no area) when the memory cannot be had.
    bool allocate(std::size_t size)
    {
        m_bytes.reset(static_cast<char*>(::operator new[](size, std::align_val_t{Alignment}, std::nothrow)));
        m_size = m_bytes ? size : 0;
        return m_bytes != nullptr;
    }
    void release()
    {
        m_bytes.reset();
        m_size = 0;
    }
    char* data() { return m_bytes.get(); }
    const char* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }

private:
    struct Free {
        void operator()(char* bytes) const { ::operator delete[](bytes, std::align_val_t{Alignment}); }
    };
    std::unique_ptr<char[], Free> m_bytes;
    std::size_t m_size = 0;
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
    // Makes block a work area of size bytes (the file's length and one byte, as the system asks).
    virtual BlockFault get_block(MenuBlock& block, std::size_t size) = 0;
};

} // namespace platform
