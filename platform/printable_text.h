// Texts printed on one line by the headless programs: control characters made visible.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Control characters as \r, \n, \t or \xNN; everything else as it is.
std::string printable(std::string_view text);

} // namespace platform
