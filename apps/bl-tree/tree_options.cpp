/*
 * Turns the command line into an Options value, with host::read_command_line walking the arguments
 * by the table below. It calls the lambda in parse_options for each option or operand, and
 * after_print carries over from one call to the next whether a drive may follow. Unusable input
 * ends in usage_error, which does not return, so a caller gets options only when all were
 * accepted.
 */
#include "apps/bl-tree/tree_options.h"

#include "host/program_options.h"

namespace bl_tree {

namespace {

constexpr const char* Usage = R"(Usage: bl-tree [--drive L=DIR]... [--print [D:]]
Shows the directory tree of a drive and hands the chosen directory to NewLark.

  --print [D:]     print the tree of drive D (default: the current drive, the first of the
                   drive table) instead of opening the window: one line per tree line in
                   display order, "<level> <full path>" (the root line is "0 C:\"), then
                   "WARNING <text>" for each warning the window would show
  --drive L=DIR    drive letter L is the host directory DIR (absolute, must exist);
                   repeatable. The drive table is exactly the drives given, instead of the
                   profile's section [Drives] (or, without one, C = home and Z = /)
  --help           show this text
  --version        show the version

Options may be written --drive=C=DIR; "--" ends them.
Exit status: 0, or 2 with a one-line message for unusable options or a drive that does not
exist.
)";

constexpr host::ProgramText Program{"bl-tree", Usage};

enum OptionId { Print = 1, Drive };
constexpr host::ProgramOption Table[] = {
    {"print", host::Takes::Nothing, Print},
    {"drive", host::Takes::Value, Drive},
};

// Accepts exactly one ASCII letter and a colon: "d:" passes, "d" and "D:\" do not.
bool drive_argument(std::string_view arg)
{
    return arg.size() == 2 && arg[1] == ':' && ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z'));
}

} // namespace

void usage_error(const std::string& text) { host::usage_error(Program, text); }

Options parse_options(int argc, char** argv)
{
    Options o;
    bool after_print = false; // the operand right after --print may name its drive
    host::read_command_line(argc, argv, Program, Table, [&](int id, std::string_view value) {
        // The flag is taken and cleared on each call, so it lasts for one argument only: "--print
        // D:" names a drive, while in "--print --drive C=/srv D:" the last argument is refused.
        const bool drive_follows = after_print;
        after_print = false;
        switch (id) {
        case Print:
            o.print = true;
            after_print = true;
            break;
        case Drive: {
            std::string error;
            if (!host::add_drive_option(value, o.drives, error)) usage_error(error);
            break;
        }
        default:
            // Operands arrive here, under an id that is neither Print nor Drive.
            if (!drive_follows || !drive_argument(value)) usage_error("unexpected argument " + std::string(value));
            // The letter keeps the case it was typed in; print_tree turns it into upper case.
            o.drive = value[0];
        }
    });
    return o;
}

} // namespace bl_tree
