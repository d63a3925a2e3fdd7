/*
 * Converts a Value between its integer and string forms. Reading an integer leaves the Value
 * alone, while to_string stores the text it makes, so a later call returns at once.
 */
#include "script/value.h"

#include <charconv>

namespace script {

bool digits_to_integer(std::string_view digits, std::int32_t& out)
{
    std::uint32_t n = 0;
    for (const char *p = digits.data(), *end = p + digits.size(); p != end; ++p) {
        // A character below '0' wraps to a huge unsigned number, so the one test against 9 rejects
        // both sides.
        const auto d = static_cast<std::uint32_t>(static_cast<unsigned char>(*p) - '0');
        if (d > 9) return false;
        n = n * 10u + d;
    }
    // Written only on success; "4294967295" gives -1.
    out = static_cast<std::int32_t>(n);
    return true;
}

bool to_integer(const Value& value, std::int32_t& out)
{
    if (value.has_integer()) {
        out = value.integer;
        return true;
    }
    if (value.has_string()) return digits_to_integer(value.text, out);
    return false;
}

bool to_string(Value& value)
{
    if (value.has_string()) return true;
    if (!value.has_integer()) return false;
    value.text = decimal(value.integer);
    value.flags = vflag::Both;
    return true;
}

std::string decimal(std::int32_t n)
{
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    return std::string(buf, end);
}

} // namespace script
