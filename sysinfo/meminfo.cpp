/*
 * Picks single kB figures out of the text by scanning it from the start for every name asked for,
 * so the order of the lines does not matter.
 */
#include "sysinfo/meminfo.h"

#include <optional>

namespace sysinfo {

namespace {
// The kB figure of a "Name:   1234 kB" line.
std::optional<std::uint64_t> field(std::string_view text, std::string_view name)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The name must start the line and be followed directly by the colon, so "Cached" passes
        // over "SwapCached:".
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
        std::size_t i = name.size() + 1;
        while (i < line.size() && line[i] == ' ') ++i;
        std::uint64_t v = 0;
        bool digits = false;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, digits = true) v = v * 10 + (line[i] - '0');
        // The first matching line decides: without digits it counts as missing, and no later line
        // is tried.
        if (digits) return v;
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

MemoryFigures memory_from_meminfo(std::string_view text)
{
    MemoryFigures f;
    const std::uint64_t free = field(text, "MemFree").value_or(0);
    f.largest_kb = free;
    if (auto available = field(text, "MemAvailable")) f.conventional_kb = *available;
    else f.conventional_kb = free + field(text, "Buffers").value_or(0) + field(text, "Cached").value_or(0);
    return f;
}

} // namespace sysinfo
