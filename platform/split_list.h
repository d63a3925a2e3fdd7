// Splitting a list of names, patterns or specs at its separators.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The entries of a list separated by any of the separators; runs of them give no empty entries.
std::vector<std::string> split_list(std::string_view list, std::string_view separators);

} // namespace platform
