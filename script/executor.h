// Executes command lines from their compiled forms: one loop over the steps of every
// statement, each operator's step trying two integers first and converting its operands only
// when they are not, with what the line executor does around each line (the debug dialog, the
// kept result, the report of the line's error).
#pragma once
#include "script/error_codes.h"
#include "script/form.h"
#include "script/value.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace script {

struct Interpreter;

// Executes one line from its form (of the statement from the line's position) on a frame,
// which grows to what the form needs: the debug dialog first while stepping is on, the kept
// result and error code after it, and the script error report of its error. A jump line sets
// the read position. False to stop the run.
bool execute_form(Interpreter& in, std::vector<Value>& frame, std::string_view line, Form& form, std::size_t& read_pos);

// Compiles and runs one statement into out, with no report of its error; the last error
// code. For callers that evaluate a statement of their own, such as tests of the functions.
err::Code run_statement(Interpreter& in, std::string_view statement, Value& out);

} // namespace script
