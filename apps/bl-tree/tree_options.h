// bl-tree's command line: --print [D:] and --drive L=DIR, shared by the printing entry and
// the window.
#pragma once
#include "host/drive_options.h"

#include <string>

namespace bl_tree {

struct Options {
    bool print = false;
    char drive = 0; // --print's drive, 0 for the current one
    host::DriveMap drives;
};

// Exits with the usage text for --help and the version for --version, or with status 2 and a
// one-line message for an unusable option.
Options parse_options(int argc, char** argv);
[[noreturn]] void usage_error(const std::string& text);

} // namespace bl_tree
