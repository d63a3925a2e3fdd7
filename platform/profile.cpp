#include "platform/profile.h"

namespace platform {

int get_profile_int(Profile& profile, std::string_view section, std::string_view key, int fallback)
{
    // A value that cannot be absent: the fallback text marks "not found".
    std::string text = profile.get_string(section, key, "\x01");
    if (text == "\x01") return fallback;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return fallback;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 32767) value = 32767 + 1;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace platform
