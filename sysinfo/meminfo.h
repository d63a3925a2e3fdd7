// The memory figures of BL-INFO from the text of /proc/meminfo.
#pragma once
#include <cstdint>
#include <string_view>

namespace sysinfo {

struct MemoryFigures {
    std::uint64_t largest_kb = 0;      // the largest block one program can have at once: MemFree
    std::uint64_t conventional_kb = 0; // all that can be had: MemAvailable (free and reclaimable)
};

// A kernel without MemAvailable: MemFree + Buffers + Cached. Missing fields count as 0.
MemoryFigures memory_from_meminfo(std::string_view text);

} // namespace sysinfo
