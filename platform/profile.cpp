#include "platform/profile.h"

#include <climits>

namespace platform {

int get_profile_int(Profile& profile, std::string_view section, std::string_view key, int fallback)
{
    // A text no profile value can hold marks "not found".
    const std::string text = profile.get_string(section, key, "\x01");
    if (text == "\x01") return fallback;
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    // As the profile reads it: the leading digits, 0 when there are none.
    return static_cast<int>(negative ? -value : value);
}

} // namespace platform
