/*
 * Joins the operands from the command line into one space-separated line and hands it to the
 * blanker's own parser, so the meaning of N is decided there and not here.
 */
#include "blnk_options.h"

#include "host/program_options.h"

#include <string>

namespace bl_blnk {

namespace {

// A raw string: its line breaks and indentation are part of the text.
constexpr const char* Usage = R"(Usage: bl-blnk [N]
The Baylark clock: a small window that blanks the screen after N minutes without keyboard or
mouse input, with a moving greeting until a key, a button or a sustained mouse movement.

  N            idle minutes before blanking (only the first three characters count): 0 or
               none never blanks, a negative number hides the clock, at most 99
  --help       show this text
  --version    show the version
  --           ends the options

The clock's mode (DspType), place (ClkPosx, ClkPosy) and the greeting (Greeting) are read
from the profile's section [NewLark]. A double-click brings NewLark forth or starts it, a
right double-click starts bl-info, a right click or the space bar changes the clock's mode.
Only one bl-blnk runs per session; a second one ends at once.
)";

constexpr host::ProgramText Program{"bl-blnk", Usage};

} // namespace

blanker::BlankerSettings read_options(int argc, char** argv)
{
    std::string line;
    host::read_command_line(argc, argv, Program, {}, [&](int, std::string_view operand) {
        // The space goes in only once the line holds text, so "5" and "x" give "5 x", while an
        // empty first operand leaves no leading space.
        if (!line.empty()) line += ' ';
        line += operand;
    }, host::NegativeNumbers::AreOperands);
    // Without operands the parser gets an empty line.
    return blanker::read_command_line(line);
}

} // namespace bl_blnk
