// Evaluates an expression while parsing it, by recursive descent over the tokenizer.
#pragma once
#include "script/value.h"

namespace script {

struct Interpreter;

// level 0: [ name "=" ] expression. Leaves the tokenizer on the first token after it.
// False with the last error code set on failure.
bool evaluate_statement(Interpreter& in, Value& out);

} // namespace script
