// The variable and control functions: "drop", "isdefined", the run-flag switches,
// "ignoreinput", "terminate" and "winversion".
#pragma once
#include "script/dispatcher.h"

namespace script {

// drop "(" name { "," name } ")": the "(" is current; leaves the ")" current.
bool drop_variables(Interpreter& in);
// isdefined "(" name ")": the "(" is current; leaves the ")" current.
bool test_defined(Interpreter& in, Value& out);

void fn_debug(Interpreter& in, Call& c);
void fn_exclusive(Interpreter& in, Call& c);
void fn_error(Interpreter& in, Call& c);
void fn_ignoreinput(Interpreter& in, Call& c);
void fn_terminate(Interpreter& in, Call& c);
void fn_winversion(Interpreter& in, Call& c);

} // namespace script
