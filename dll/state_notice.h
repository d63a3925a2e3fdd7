// The notice that the shared items were replaced: the program that found the object damaged
// (or gone) and made a fresh one tells every other program listening in the private directory,
// so that an idle one looks again at its next event-loop turn and puts its windows back.
#pragma once
#include <string>

namespace dll {

// Sends the notice to every endpoint in dir but this process's own; waits for no one.
void notify_replaced(const std::string& dir);

} // namespace dll
