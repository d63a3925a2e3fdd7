// BL-BLNK's command line: the idle minutes (a negative number hides the clock, so "-5" is an
// argument, not an option), besides --help and --version; "--" ends the options.
#pragma once
#include "blanker/command_line.h"

namespace bl_blnk {

// The settings the arguments give, read as one command line; exits for --help, --version and
// an unusable option.
blanker::BlankerSettings read_options(int argc, char** argv);

} // namespace bl_blnk
