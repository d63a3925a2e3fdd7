// The control functions: the run-flag switches, "ignoreinput", "terminate" and "winversion".
// ("drop" and "isdefined" name variables, not values: the compiled form does them itself.)
#pragma once
#include "script/dispatcher.h"

namespace script {

void fn_debug(Interpreter& in, Call& c);
void fn_exclusive(Interpreter& in, Call& c);
void fn_error(Interpreter& in, Call& c);
void fn_ignoreinput(Interpreter& in, Call& c);
void fn_terminate(Interpreter& in, Call& c);
void fn_winversion(Interpreter& in, Call& c);

} // namespace script
