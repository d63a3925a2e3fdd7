// Evaluates an expression while parsing it, by recursive descent over the tokenizer.
#pragma once
#include "script/symbol_table.h"
#include "script/value.h"

#include <cstdint>

namespace script {

struct Interpreter;

// level 0: [ name "=" ] expression. Leaves the tokenizer on the first token after it.
// False with the last error code set on failure.
bool evaluate_statement(Interpreter& in, Value& out);

// The two-operand level of an operator id (1 to 6, 3 for the comparisons); 0 for any other id.
int binary_level(int id);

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

// The result of an operator of levels 1 to 6 on two integers, as the evaluator gives it; false
// for a division by 0 and for an id that is no such operator (the evaluator's errors). Inline:
// the quick ways apply it to every operator they meet.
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

// Applies a two-operand operator to the left operand; false with the last error code set.
bool apply_binary(Interpreter& in, int op, Value& left, Value& right);

// Applies a one-operand operator ("+", "-", "!", "~") to its operand; false with the last
// error code set.
bool apply_unary(Interpreter& in, int op, Value& operand);

} // namespace script
