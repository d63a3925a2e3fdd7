// Evaluates an expression while parsing it, by recursive descent over the tokenizer.
#pragma once
#include "script/value.h"

#include <cstdint>

namespace script {

struct Interpreter;

// level 0: [ name "=" ] expression. Leaves the tokenizer on the first token after it.
// False with the last error code set on failure.
bool evaluate_statement(Interpreter& in, Value& out);

// The two-operand level of an operator id (1 to 6, 3 for the comparisons); 0 for any other id.
int binary_level(int id);

// The result of an operator of levels 1 to 6 on two integers, as the evaluator gives it; false
// for a division by 0 and for an id that is no such operator (the evaluator's errors).
bool integer_operation(int op, std::int32_t x, std::int32_t y, std::int32_t& r);

// Applies a two-operand operator to the left operand; false with the last error code set.
bool apply_binary(Interpreter& in, int op, Value& left, Value& right);

// Applies a one-operand operator ("+", "-", "!", "~") to its operand; false with the last
// error code set.
bool apply_unary(Interpreter& in, int op, Value& operand);

} // namespace script
