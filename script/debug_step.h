// The DEBUG dialog's texts and the step before each line while stepping is on.
#pragma once
#include "platform/dialogs.h"

#include <string>
#include <string_view>

namespace script {

struct Interpreter;

// What controls 10 to 13 show before the line about to run.
platform::DebugView debug_view(Interpreter& in, std::string_view next_line);

// The text control 14 gets when Show Var is pressed with this text in it.
std::string show_var(Interpreter& in, std::string_view typed);

// Shows the dialog; false when the user cancelled the run.
bool debug_step(Interpreter& in, std::string_view next_line);

// Stands in the dialog for a jump line's marker byte and its four offset bytes.
constexpr std::string_view JumpWord = "<JMP>";

} // namespace script
