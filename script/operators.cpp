#include "script/operators.h"

namespace script {
namespace {

// Combines two integer operands of a two-operand level into the left one.
bool arithmetic(int op, Value& left, const Value& right, err::Code& error)
{
    std::int32_t x = 0, y = 0;
    if (!to_integer(left, x) || !to_integer(right, y)) {
        error = err::NotInteger;
        return false;
    }
    std::int32_t r = 0;
    if (!integer_operation(op, x, y, r)) {
        const bool division = op == sym::Divide || op == sym::Mod;
        error = division && y == 0 ? err::DivideByZero : err::BinaryOpNotFound;
        return false;
    }
    left.set_integer(r);
    return true;
}

// Integers when both operands are integers, else their texts byte by byte.
bool compare(int op, Value& left, Value& right, err::Code& error)
{
    std::int32_t x = 0, y = 0;
    int order = 0;
    if (to_integer(left, x) && to_integer(right, y)) {
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        if (!to_string(left) || !to_string(right)) {
            error = err::CompareUnresolved;
            return false;
        }
        order = compare_texts(left.text, right.text);
    }
    bool holds = false;
    if (!comparison_holds(op, order, holds)) {
        error = err::BinaryOpNotFound;
        return false;
    }
    left.set_integer(holds ? 1 : 0);
    return true;
}

} // namespace

bool apply_binary(int op, Value& left, Value& right, err::Code& error)
{
    return binary_level(op) == 3 ? compare(op, left, right, error) : arithmetic(op, left, right, error);
}

bool apply_unary(int op, Value& operand, err::Code& error)
{
    std::int32_t n = 0;
    if (!to_integer(operand, n)) {
        error = err::NotInteger;
        return false;
    }
    if (!unary_operation(op, n)) {
        error = err::UnaryOpNotFound;
        return false;
    }
    operand.set_integer(n);
    return true;
}

} // namespace script
