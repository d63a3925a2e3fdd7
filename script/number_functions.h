// The number functions of the script language.
#pragma once
#include "script/dispatcher.h"

namespace script {

void fn_abs(Interpreter& in, Call& c);
void fn_average(Interpreter& in, Call& c);
void fn_min(Interpreter& in, Call& c);
void fn_max(Interpreter& in, Call& c);
void fn_random(Interpreter& in, Call& c);

} // namespace script
