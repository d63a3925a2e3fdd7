// The script functions on the profile file: "iniread" and "iniwrite".
#pragma once
#include "script/dispatcher.h"

namespace library {

void fn_iniread(script::Interpreter& in, script::Call& c);
void fn_iniwrite(script::Interpreter& in, script::Call& c);

} // namespace library
