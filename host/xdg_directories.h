// The user's base directories on the Linux desktop: configuration, data and the data
// directories of the system, read from the XDG variables. A variable holding a relative path
// is ignored, as if it were not set, so that the current directory never stands in for one.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The user's home directory: $HOME when absolute, else the password database's entry; empty
// when neither gives one.
std::string home_directory();

// $XDG_CONFIG_HOME, else ~/.config; empty when there is no home.
std::string config_home();

// $XDG_DATA_HOME, else ~/.local/share; empty when there is no home.
std::string data_home();

// The absolute entries of $XDG_DATA_DIRS in order, else /usr/local/share and /usr/share.
std::vector<std::string> data_dirs();

// The absolute entries of a colon-separated list of directories, in order, empty ones and
// relative ones left out.
std::vector<std::string> absolute_entries(std::string_view list);

} // namespace host
