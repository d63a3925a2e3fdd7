// %name% substitution of variable texts into a command line before it runs.
#pragma once
#include <string>
#include <string_view>

namespace script {

struct Interpreter;

// Writes the substituted line into out; false with the last error code set on failure.
bool substitute(Interpreter& in, std::string_view line, std::string& out);

} // namespace script
