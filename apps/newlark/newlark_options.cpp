#include "apps/newlark/newlark_options.h"

#include "host/program_options.h"

namespace newlark {

namespace {

constexpr const char* Usage = R"(Usage: newlark [MENUFILE.BLM | DOCUMENT]
       baylark [MENUFILE.BLM | DOCUMENT]
The Baylark desktop shell: a menu bar made from a menu file above a directory browser.

  MENUFILE.BLM   the menu file (default BAYLARK.BLM). A name of up to 12 characters
                 ending in .BLM is searched in the current directory, the profile file's
                 directory and NewLark's own directory; a longer one is taken as a path
  DOCUMENT       any other argument is opened through its association (the profile's
                 section [Extensions]), and NewLark starts as an icon
  --help         show this text
  --version      show the version
  --             ends the options: what follows is an argument, even if it starts with -

The profile file is $BAYLARK_WININI, else $XDG_CONFIG_HOME/baylark/win.ini.
)";

constexpr host::ProgramText Program{"newlark", Usage};

} // namespace

std::vector<std::string> read_arguments(int argc, char** argv)
{
    std::vector<std::string> args;
    host::read_command_line(argc, argv, Program, {}, [&](int, std::string_view operand) { args.emplace_back(operand); });
    return args;
}

} // namespace newlark
