/*
 * Keeps menu files in a map from path to a shared byte block and a stamp. A name lookup tries the
 * candidate paths in order, a reopen takes the path as given, and both end in open_path, which
 * hands out a reader with its own share of the block and its own position.
 */
#include "platform/memory_menu_source.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace platform {
namespace {

class MemoryMenuFile : public MenuFile {
public:
    MemoryMenuFile(std::shared_ptr<const MenuBlock> bytes, FileStamp stamp, const bool& fail_reads)
        : m_bytes(std::move(bytes)), m_stamp(stamp), m_fail_reads(fail_reads)
    {
    }
    FileStamp stamp() override { return m_stamp; }
    std::uint64_t length() override { return m_bytes->size(); }
    std::optional<std::size_t> read(char* into, std::size_t max) override
    {
        if (m_fail_reads) return std::nullopt;
        // m_pos never passes the size, so the subtraction cannot wrap. With 10 bytes and a max of
        // 8, successive reads return 8, 2 and then 0.
        const std::size_t n = std::min(max, m_bytes->size() - m_pos);
        std::memcpy(into, m_bytes->data() + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    std::shared_ptr<const MenuBlock> m_bytes;
    FileStamp m_stamp;
    // Refers to the source's own flag, so a change also reaches files already open; the source
    // must outlive them.
    const bool& m_fail_reads;
    std::size_t m_pos = 0;
};

std::shared_ptr<const MenuBlock> stored(const std::string& bytes)
{
    auto block = std::make_shared<MenuBlock>();
    if (!block->allocate(bytes.size())) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(block->data(), bytes.data(), bytes.size());
    return block;
}

} // namespace

void MemoryMenuSource::write(const std::string& path, std::string bytes)
{
    // The clock advances by one second per write, whatever the path: 1, then 2, then 3.
    m_files[path] = Entry{stored(bytes), FileStamp{m_clock++, 0}};
}

void MemoryMenuSource::write_keeping_stamp(const std::string& path, std::string bytes)
{
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        write(path, std::move(bytes));
        return;
    }
    // Puts a new block in the entry instead of changing the old one, which open readers may still
    // hold.
    it->second.bytes = stored(bytes);
}

void MemoryMenuSource::set_stamp(const std::string& path, FileStamp stamp)
{
    auto it = m_files.find(path);
    if (it != m_files.end()) it->second.stamp = stamp;
}

std::unique_ptr<MenuFile> MemoryMenuSource::open_path(const std::string& path)
{
    auto it = m_files.find(path);
    if (it == m_files.end()) return nullptr;
    return std::make_unique<MemoryMenuFile>(it->second.bytes, it->second.stamp, m_fail_reads);
}

std::unique_ptr<MenuFile> MemoryMenuSource::open(std::string_view name, std::string& full_path)
{
    ++m_opens;
    std::vector<std::string> candidates;
    // With directories x and y, "a" tries x/a, then y/a; a name holding a slash is tried only as
    // given. If nothing opens, full_path is left unchanged.
    if (m_search.empty() || name.find('/') != std::string_view::npos)
        candidates.emplace_back(name);
    else
        for (const std::string& dir : m_search) candidates.push_back(dir + "/" + std::string(name));
    for (const std::string& path : candidates)
        if (auto file = open_path(path)) {
            full_path = path;
            return file;
        }
    return nullptr;
}

std::unique_ptr<MenuFile> MemoryMenuSource::reopen(std::string_view full_path)
{
    ++m_reopens;
    return open_path(std::string(full_path));
}

BlockFault MemoryMenuSource::get_block(MenuBlock& block, std::size_t size)
{
    // Taking the fault also clears it, so one request fails and leaves block untouched.
    const BlockFault fault = std::exchange(m_block_fault, BlockFault::None);
    if (fault != BlockFault::None) return fault;
    return block.allocate(size) ? BlockFault::None : BlockFault::Allocate;
}

} // namespace platform
