// Finding a name in a host directory the way DOS names are matched: letter case ignored.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The entry of dir that name means: the exact spelling when it exists, else the first entry
// that differs from it only in letter case, in byte order; nothing when there is none.
std::optional<std::string> find_in_host_dir(const std::string& dir, std::string_view name);

} // namespace host
