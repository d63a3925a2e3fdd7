// The built-in functions, keyed by symbol id.
#pragma once
#include "script/dispatcher.h"

namespace script {

// The function of a row id; nothing for ids without one (the dispatcher then fails with 3046).
Builtin builtin(int id);

} // namespace script
