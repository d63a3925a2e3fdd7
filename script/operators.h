// The operators of the language: their levels, their results on integers and texts, and the
// two- and one-operand steps that convert their operands first.
#pragma once
#include "script/error_codes.h"
#include "script/symbol_table.h"
#include "script/value.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace script {

// The two-operand level of each operator id (1 to 6, 3 for the comparisons); 0 for every
// other id.
constexpr std::array<std::uint8_t, SymbolCount> make_operator_levels()
{
    std::array<std::uint8_t, SymbolCount> level{};
    for (int id : {sym::LogicalAnd, sym::LogicalOr}) level[id] = 1;
    for (int id : {sym::BitXor, sym::BitAnd, sym::BitOr}) level[id] = 2;
    for (int id : {sym::Equal, sym::NotEqual, sym::NotEqual2, sym::Greater, sym::GreaterEqual, sym::Less, sym::LessEqual})
        level[id] = 3;
    for (int id : {sym::ShiftLeft, sym::ShiftRight}) level[id] = 4;
    for (int id : {sym::Plus, sym::Minus}) level[id] = 5;
    for (int id : {sym::Times, sym::Divide, sym::Mod}) level[id] = 6;
    return level;
}

inline constexpr std::array<std::uint8_t, SymbolCount> operator_levels = make_operator_levels();

// The two-operand level of an operator id (1 to 6, 3 for the comparisons); 0 for any other id.
inline int binary_level(int id) { return id >= 0 && id < SymbolCount ? operator_levels[static_cast<std::size_t>(id)] : 0; }

// The order of two texts byte by byte (bytes unsigned), a shorter prefix first: -1, 0 or 1.
inline int compare_texts(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether a comparison operator holds for an order (-1, 0, 1); false for an id that is no
// comparison.
inline bool comparison_holds(int op, int order, bool& holds)
{
    switch (op) {
    case sym::Equal: holds = order == 0; return true;
    case sym::NotEqual:
    case sym::NotEqual2: holds = order != 0; return true;
    case sym::Greater: holds = order > 0; return true;
    case sym::GreaterEqual: holds = order >= 0; return true;
    case sym::Less: holds = order < 0; return true;
    case sym::LessEqual: holds = order <= 0; return true;
    default: return false;
    }
}

// The result of a one-operand operator ("+", "-", "!", "~") on an integer; false for any
// other id.
inline bool unary_operation(int op, std::int32_t& n)
{
    switch (op) {
    case sym::Plus: return true;
    case sym::Minus: n = wrap(-static_cast<std::int64_t>(n)); return true;
    case sym::Not: n = n == 0 ? 1 : 0; return true;
    case sym::Complement: n = ~n; return true;
    default: return false;
    }
}

inline std::int32_t shift_left(std::int32_t value, std::int32_t count)
{
    const unsigned n = static_cast<unsigned>(count) & 0xFFu;
    if (n >= 32) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << n);
}

inline std::int32_t shift_right(std::int32_t value, std::int32_t count)
{
    const unsigned n = static_cast<unsigned>(count) & 0xFFu;
    if (n >= 32) return value < 0 ? -1 : 0;
    return value >> n;
}

// The result of an operator of levels 1 to 6 on two integers; false for a division by 0 and for
// an id that is no such operator.
[[gnu::always_inline]] inline bool integer_operation(int op, std::int32_t x, std::int32_t y, std::int32_t& r)
{
    const std::int64_t a = x, b = y;
    switch (op) {
    case sym::Plus: r = wrap(a + b); return true;
    case sym::Minus: r = wrap(a - b); return true;
    case sym::Times: r = wrap(a * b); return true;
    case sym::Divide:
        if (y == 0) return false;
        r = wrap(a / b);
        return true;
    case sym::Mod:
        if (y == 0) return false;
        r = wrap(a - (a / b) * b);
        return true;
    case sym::BitAnd: r = x & y; return true;
    case sym::BitOr: r = x | y; return true;
    case sym::BitXor: r = x ^ y; return true;
    case sym::LogicalAnd: r = (x != 0 && y != 0) ? 1 : 0; return true;
    case sym::LogicalOr: r = (x != 0 || y != 0) ? 1 : 0; return true;
    case sym::ShiftLeft: r = shift_left(x, y); return true;
    case sym::ShiftRight: r = shift_right(x, y); return true;
    case sym::Equal: r = x == y; return true;
    case sym::NotEqual:
    case sym::NotEqual2: r = x != y; return true;
    case sym::Greater: r = x > y; return true;
    case sym::GreaterEqual: r = x >= y; return true;
    case sym::Less: r = x < y; return true;
    case sym::LessEqual: r = x <= y; return true;
    default: return false;
    }
}

// Applies a two-operand operator to the left operand, converting both operands as the operator
// asks (integers, or texts for a comparison that cannot compare integers); false with the
// error code set (3057, 3062, 3063, 3095).
bool apply_binary(int op, Value& left, Value& right, err::Code& error);

// Applies a one-operand operator ("+", "-", "!", "~") to its operand; false with the error
// code set (3057, 3064).
bool apply_unary(int op, Value& operand, err::Code& error);

} // namespace script
