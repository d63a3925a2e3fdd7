// The script functions on the clipboard text: "clipget", "clipput" and "clipappend".
#pragma once
#include "script/dispatcher.h"

namespace library {

// NewLark never lets the clipboard text grow beyond this.
constexpr std::size_t ClipboardLimit = 64000;

void fn_clipget(script::Interpreter& in, script::Call& c);
void fn_clipput(script::Interpreter& in, script::Call& c);
void fn_clipappend(script::Interpreter& in, script::Call& c);

} // namespace library
