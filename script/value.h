// A script value: a 32-bit integer, a string, or both, with the flags that say which is valid.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace script {

namespace vflag {
constexpr std::uint16_t Integer = 1;
constexpr std::uint16_t String = 2;
constexpr std::uint16_t Both = 3;
} // namespace vflag

struct Value {
    std::int32_t integer = 0;
    std::uint16_t flags = vflag::Integer;
    std::string text; // meaningful when flags has vflag::String

    bool has_integer() const { return flags & vflag::Integer; }
    bool has_string() const { return flags & vflag::String; }

    // The reset Value: the integer 0, no string.
    void reset()
    {
        integer = 0;
        text.clear();
        flags = vflag::Integer;
    }
    void set_integer(std::int32_t n)
    {
        integer = n;
        text.clear();
        flags = vflag::Integer;
    }
    void set_string(std::string_view s)
    {
        integer = 0;
        text.assign(s);
        flags = vflag::String;
    }
    void set_string(std::string&& s)
    {
        integer = 0;
        text = std::move(s);
        flags = vflag::String;
    }
    void set_string(const char* s) { set_string(std::string_view(s)); }
    void set_string(const std::string& s) { set_string(std::string_view(s)); }
};

// Decimal digits with 32-bit two's-complement wrap-around; false for any other character.
// The empty text gives 0.
bool digits_to_integer(std::string_view digits, std::int32_t& out);

// The integer form: at once when valid, else from a string of digits only. Flags stay as they are.
bool to_integer(const Value& value, std::int32_t& out);

// Makes the string form valid; an integer gains its decimal text and the flags become Both.
bool to_string(Value& value);

// The decimal text of an integer: a leading "-" for negative values, no leading zeros.
std::string decimal(std::int32_t n);

// 32-bit two's-complement arithmetic.
inline std::int32_t wrap(std::int64_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n)); }

} // namespace script
