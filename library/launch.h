// Starting programs and opening documents: the script functions "run", "runicon",
// "runzoom" and "runhide", and the launch operation they share with the file list and
// start-up (start a program, open a document through its association, or enter a directory).
#pragma once
#include "script/dispatcher.h"

#include <optional>
#include <string>
#include <string_view>

namespace library {

enum class DirectoryFlag { Clear, Set };

void launch(script::Interpreter& in, int show, std::string_view name, DirectoryFlag flag);

void fn_run(script::Interpreter& in, script::Call& c);
void fn_runicon(script::Interpreter& in, script::Call& c);
void fn_runzoom(script::Interpreter& in, script::Call& c);
void fn_runhide(script::Interpreter& in, script::Call& c);

// The program text of a "run" call: ".EXE" inserted at the first blank, tab or the end when
// no dot came before it. Nothing when the argument is too long to be taken whole.
std::optional<std::string> run_program_text(std::string_view argument);

// The association key of a name: up to 4 characters after its first dot.
std::string extension_key(std::string_view name);

// EXE, COM, BAT or PIF, letter case ignored.
bool is_program_type(std::string_view extension);

// An association's command with every "^" replaced by the name up to the first dot of its last
// part ("C:\DOCS\NOTES.TXT" gives "C:\DOCS\NOTES").
std::string expand_association(std::string_view templ, std::string_view name);

} // namespace library
