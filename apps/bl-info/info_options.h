// BL-INFO's command line: --print, besides --help and --version.
#pragma once

namespace bl_info {

enum class Output { Dialog, Print };

// Exits for --help, --version and an unusable option or argument.
Output read_options(int argc, char** argv);

} // namespace bl_info
