// Find first/next over one host directory: the entries whose names match a DOS pattern, with
// their attributes, date, time and size, and the subdirectories a walk over a drive meets.
#pragma once
#include "platform/file_system.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace host {

// What a directory entry's type tells without a status read.
enum class EntryKind { Directory, File, Special, Unknown };
// Unknown for a link (what it names decides) and for DT_UNKNOWN, which file systems that keep
// no types in their directories give: those entries' status must be read.
EntryKind entry_kind(unsigned char type);

// Room for a directory's entries as getdents64 returns them, kept by its owner from one read to
// the next. It is sized to the directory (a small one needs a few KiB, a large one is read in
// steps of the largest size), grows only when a larger directory comes, and is never cleared:
// the kernel writes every byte a read hands back.
class EntryBuffer {
public:
    // Calls visit(name, type) with each entry of the open directory, type a DT_* value;
    // directory_bytes is the directory's own size (st_size), 0 when unknown. False when the
    // directory could not be read to its end.
    template <typename Visit>
    bool read(int dirfd, std::uint64_t directory_bytes, Visit&& visit)
    {
        const std::size_t size = fit(directory_bytes);
        for (;;) {
            const ssize_t n = ::getdents64(dirfd, m_data.get(), size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const struct dirent64*>(m_data.get() + at);
                visit(std::string_view(e->d_name), e->d_type);
                at += e->d_reclen;
            }
        }
    }

    // The bytes a read of a directory of that size uses: about twice its size (the kernel's
    // records are larger than most file systems' own), at least MinSize, at most MaxSize.
    static std::size_t size_for(std::uint64_t directory_bytes)
    {
        const std::uint64_t wanted = std::min<std::uint64_t>(directory_bytes, MaxSize) * 2;
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(std::bit_ceil(wanted), MinSize, MaxSize));
    }
    std::size_t capacity() const { return m_size; }

    // A few records of the longest names; the largest reads a big directory in a few hundred
    // calls, which cost little beside the kernel's work per entry.
    static constexpr std::size_t MinSize = 16 * 1024;
    static constexpr std::size_t MaxSize = 256 * 1024;

private:
    // The buffer for a read, grown (uncleared) when the directory needs more than it holds.
    std::size_t fit(std::uint64_t directory_bytes);

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};

// The status of the entry name of the directory dirfd, following links (statx with the fields
// the listing and the attributes use: type, permissions, owner, size, modification time).
bool status_of(int dirfd, const char* name, struct stat& st);

// Files of a directory often share their modification second: each second's local date and
// time is worked out once.
class StampCache {
public:
    platform::DosStamp of(const struct stat& st);

private:
    std::unordered_map<std::time_t, platform::DosStamp> m_stamps;
};

} // namespace host
