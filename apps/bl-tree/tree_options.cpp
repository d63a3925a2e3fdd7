/*
 * Reads the command line into an Options value in one pass from left to right, taking an option's
 * value from the argument after it. Help and unusable input end the process during that pass, so a
 * caller that gets Options back has no error to test for. A drive given to --print is checked for
 * its form here, not looked up among the drives.
 */
#include "apps/bl-tree/tree_options.h"

#include <cstdio>
#include <cstdlib>

namespace bltree {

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

Exit status: 0, or 2 with a one-line message for unusable options or a drive that does not
exist.
)";

bool drive_argument(const std::string& arg)
{
    return arg.size() == 2 && arg[1] == ':' && ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z'));
}

} // namespace

void usage_error(const std::string& text)
{
    std::fprintf(stderr, "bl-tree: %s\n", text.c_str());
    std::exit(2);
}

Options parse_options(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (arg == "--print") {
            o.print = true;
            // The drive is optional, so the next argument is consumed only if it has the form of
            // one: "--print d:" stores 'd' in the case typed, while "--print --help" leaves --help
            // to the next turn of the loop.
            if (i + 1 < argc && drive_argument(argv[i + 1])) o.drive = argv[++i][0];
        } else if (arg == "--drive") {
            if (i + 1 >= argc) usage_error("--drive needs a value");
            std::string error;
            if (!host::add_drive_option(argv[++i], o.drives, error)) usage_error(error);
        } else {
            usage_error("unknown option " + arg);
        }
    }
    return o;
}

} // namespace bltree
