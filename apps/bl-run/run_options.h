// bl-run's command line: the script, the answers, the menu steps, what is printed at the end,
// in the GNU forms (--name VALUE or --name=VALUE, "--" ending the options).
#pragma once
#include "apps/bl-run/desktop_options.h"
#include "apps/bl-run/file_setup.h"
#include "apps/bl-run/menu_options.h"
#include "platform/scripted_answers.h"

#include <string>
#include <vector>

namespace bl_run {

struct Options {
    bool has_script = false;
    std::string script;
    std::vector<platform::Answer> answers;
    std::vector<std::string> dump;
    bool dump_all = false;
    std::string win_ini;
    double timeout = -1;
    bool wait = false;
    MenuOptions menu;
    host::DriveMap drives;
    bool print_listing = false;
    std::string window_class;
    double serve = -1;
    DesktopOptions desktop;
    bool strict = false; // exit 1 when an error stopped a run
};

// Exits for --help and --version, and with status 2 and a one-line message for unusable
// options.
Options parse_options(int argc, char** argv);

// "bl-run: text" on standard error, exit status 2.
[[noreturn]] void usage_error(const std::string& text);

} // namespace bl_run
