/*
 * Turns bl-info's arguments into an Output. The result starts as Dialog, and the callback given to
 * the shared command-line reader changes it to Print when that option is met.
 */
#include "info_options.h"

#include "host/program_options.h"

#include <string>

namespace bl_info {

namespace {

constexpr const char* Usage = R"(Usage: bl-info [--print]
The Baylark system information: the Windows and DOS versions, memory and screen figures.

  (none)       the dialog "Baylark Ver 6.8M"; OK or Escape closes it. Only one runs at a
               time: a second start ends at once
  --print      one line "<id> <text>" per control of the dialog, in control order (labels
               without an id print as -1); needs no display, and shows 0 for the screen
               figures without one
  --help       show this text
  --version    show the version
)";

constexpr host::ProgramText Program{"bl-info", Usage};

enum OptionId { Print = 1 };
constexpr host::ProgramOption Table[] = {{"print", host::Takes::Nothing, Print}};

} // namespace

Output read_options(int argc, char** argv)
{
    Output out = Output::Dialog;
    host::read_command_line(argc, argv, Program, Table, [&](int id, std::string_view value) {
        // Print is the sole id in Table, so another id means a stray argument. The assignment
        // below relies on usage_error ending the program.
        if (id != Print) host::usage_error(Program, "unexpected argument " + std::string(value));
        out = Output::Print;
    });
    return out;
}

} // namespace bl_info
