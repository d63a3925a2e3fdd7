// Test texts are written with "\n"; the system's files and command blocks end lines with CR LF.
#pragma once
#include <string>
#include <string_view>

namespace testing_support {

inline std::string crlf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace testing_support
