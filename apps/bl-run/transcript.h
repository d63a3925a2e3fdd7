// The lines the headless runner prints: one per box or dialog shown, the variable dump, and
// for each error box the line on standard error that says where it happened.
#pragma once
#include "platform/memory_dialogs.h"
#include "platform/printable_text.h"

#include <string>
#include <string_view>

namespace bl_run {

// Control characters as \r, \n, \t or \xNN; everything else as it is.
inline std::string escape(std::string_view text) { return platform::printable(text); }

// The line for one box or dialog, without its line end.
std::string transcript_line(const platform::ShownDialog& shown);

// "FILE:LINE: <code> <text>" for an error box, "FILE: <code> <text>" when it belongs to no line
// (line 0), without its line end.
std::string error_place_line(const platform::ShownDialog& shown, std::string_view file, int line);

// The line (from 1) of the source on which the interpreter's line being run stands, when its
// command block lies in source (the script's text, the menu file's text as read for the
// item); 0 otherwise.
int running_line(std::string_view block, std::size_t read_pos, std::string_view source);

} // namespace bl_run
