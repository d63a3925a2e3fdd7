// The lines the headless runner prints: one per box or dialog shown, and the variable dump.
#pragma once
#include "platform/memory_dialogs.h"
#include "platform/printable_text.h"

#include <string>
#include <string_view>

namespace blrun {

// Control characters as \r, \n, \t or \xNN; everything else as it is.
inline std::string escape(std::string_view text) { return platform::printable(text); }

// The line for one box or dialog, without its line end.
std::string transcript_line(const platform::ShownDialog& shown);

} // namespace blrun
