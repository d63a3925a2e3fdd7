/*
 * Converts bare line feeds to CR LF in a single pass over a copy.
 */
#include "platform/host_text.h"

#include <algorithm>

namespace platform {

void read_as_system_lines(std::string& bytes)
{
    // One CR anywhere leaves even a mixed file untouched, bare feeds included.
    if (bytes.find('\r') != std::string::npos) return;
    const auto feeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (feeds == 0) return;
    std::string out;
    out.reserve(bytes.size() + feeds);
    for (char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    bytes = std::move(out);
}

} // namespace platform
