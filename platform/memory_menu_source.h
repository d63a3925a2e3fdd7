// The menu file in memory: files by full path, a search list for names, and faults a test
// can ask for (a failing read, a work area that cannot be allocated or locked).
#pragma once
#include "platform/menu_source.h"

#include <map>
#include <vector>

namespace platform {

class MemoryMenuSource : public MenuSource {
public:
    // Directories searched, in order, for a name without "/"; with none, the name is the path.
    void set_search(std::vector<std::string> directories) { m_search = std::move(directories); }
    // Creates or replaces a file; every write gets a newer stamp, as saving a file does.
    void write(const std::string& path, std::string bytes);
    // Replaces the bytes but keeps the stamp (a change the stamp cannot see).
    void write_keeping_stamp(const std::string& path, std::string bytes);
    void set_stamp(const std::string& path, FileStamp stamp);
    void remove(const std::string& path) { m_files.erase(path); }
    // Every read of an opened file reports an error from now on.
    void fail_reads(bool fail) { m_fail_reads = fail; }
    // The next request for a work area fails this way.
    void fail_next_block(BlockFault fault) { m_block_fault = fault; }
    int opens() const { return m_opens; }
    int reopens() const { return m_reopens; }

    std::unique_ptr<MenuFile> open(std::string_view name, std::string& full_path) override;
    std::unique_ptr<MenuFile> reopen(std::string_view full_path) override;
    BlockFault get_block(MenuBlock& block, std::size_t size) override;

private:
    // An opened file shares its bytes, which lie aligned as a page of the host's file cache
    // does: a later write replaces them, as saving a file does, and leaves what an opened
    // file reads as it was.
    struct Entry {
        std::shared_ptr<const MenuBlock> bytes;
        FileStamp stamp;
    };
    std::unique_ptr<MenuFile> open_path(const std::string& path);

    std::map<std::string, Entry, std::less<>> m_files;
    std::vector<std::string> m_search;
    std::int64_t m_clock = 1;
    bool m_fail_reads = false;
    BlockFault m_block_fault = BlockFault::None;
    int m_opens = 0;
    int m_reopens = 0;
};

} // namespace platform
