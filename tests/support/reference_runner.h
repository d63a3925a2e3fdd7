// The plain reading of command lines, the oracle the line runner is compared with: each line
// read byte by byte and evaluated while its tokens are read, one token after the other, as
// the language describes it, with no compiled form and nothing kept between lines. It shares
// only the interpreter's state, the substitution, the built-in functions and the reports.
#pragma once
#include "script/interpreter.h"
#include "script/value.h"

#include <string_view>

namespace reference {

// Runs a command block line by line, as script::run_lines does; false when a line stopped
// the run.
bool run_lines(script::Interpreter& in, std::string_view block);

// Evaluates one statement into out, with no report; the last error code.
err::Code evaluate(script::Interpreter& in, std::string_view statement, script::Value& out);

} // namespace reference
