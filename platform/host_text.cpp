#include "platform/host_text.h"

#include "platform/utf8_text.h"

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

bool read_as_windows_1252(std::string_view bytes)
{
    constexpr char JumpMark = '\x9F';
    return bytes.find(JumpMark) == std::string_view::npos && !is_utf8(bytes);
}

void read_as_utf8(std::string& bytes)
{
    if (read_as_windows_1252(bytes)) bytes = utf8_from_windows_1252(bytes);
}

} // namespace platform
