// The quick way through a plain statement line: integer and string operands, operators,
// constants, parentheses, an assignment at the top and calls of the interpreter's own
// functions that only work out a value from their arguments, read and evaluated in one
// pass in the same order as the tokenizer and the evaluator would (each variable found or
// created where its name is read), with operands that view the line and the variables instead
// of copying them. Anything else, and every error, gives the line back untouched but for the
// variables already met: reading it the full way then meets the same names in the same order
// (finding them) and raises the error itself, with its partial result and report.
#pragma once
#include "script/value.h"

#include <cstddef>
#include <string_view>

namespace script {

struct Interpreter;

// Runs the statement of a line from a position (after a ":" word) into the statement result
// and does its assignment; false when the line must be read the full way (nothing assigned,
// no error code set).
bool fast_statement(Interpreter& in, std::string_view line, std::size_t pos, Value& result);

} // namespace script
