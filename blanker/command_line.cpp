/*
 * Reads the number in a single pass with no error result: text that does not fit the pattern gives
 * 0 minutes.
 */
#include "blanker/command_line.h"

#include <algorithm>

namespace blanker {

BlankerSettings read_command_line(std::string_view line)
{
    // Three characters hold n to 999 at most, so the digit loop cannot overflow.
    line = line.substr(0, std::min<std::size_t>(line.size(), 3));
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    int n = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') n = n * 10 + (line[i++] - '0');

    BlankerSettings s;
    // "-0" keeps the clock shown, while "-15" hides it with 15 minutes.
    s.clock_shown = !(negative && n != 0);
    s.minutes = std::min(n, 99);
    return s;
}

} // namespace blanker
