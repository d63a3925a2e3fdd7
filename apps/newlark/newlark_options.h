// NewLark's command line: the menu file or the document to open, besides --help and
// --version; "--" ends the options, so an argument starting with "-" can still be named.
#pragma once
#include <string>
#include <vector>

namespace newlark {

// The arguments that are not options, in their order; exits for --help, --version and an
// unusable option.
std::vector<std::string> read_arguments(int argc, char** argv);

} // namespace newlark
