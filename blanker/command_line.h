// BL-BLNK's command line: the idle minutes before blanking, a negative number hiding the clock.
#pragma once
#include <cstdint>
#include <string_view>

namespace blanker {

struct BlankerSettings {
    int minutes = 0;          // |N|, at most 99; 0 never blanks
    bool clock_shown = true;  // false for N < 0
    std::uint32_t threshold_seconds() const { return static_cast<std::uint32_t>(minutes) * 60; }
};

// Only the first three characters count: leading blanks, an optional sign, then digits up to
// the first non-digit; no digits give 0.
BlankerSettings read_command_line(std::string_view line);

} // namespace blanker
