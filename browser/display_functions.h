// The script functions of the directory browser: "setdisplay" chooses the display type, sort
// order and filespec list of the next refresh; "currentfile" gives the focused entry's name.
#pragma once
#include "script/dispatcher.h"

namespace browser {

void fn_setdisplay(script::Interpreter& in, script::Call& c);
void fn_currentfile(script::Interpreter& in, script::Call& c);

} // namespace browser
