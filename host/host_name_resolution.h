// DOS paths resolved to host paths and back: each component matched as DOS names are (letter
// case ignored, the host's spelling kept), and the program search of a bare name.
#pragma once
#include <string>
#include <string_view>

namespace host {

// dir and name joined with one "/".
std::string join_host_path(const std::string& dir, std::string_view name);

// A host name a DOS path can carry: no separator of either kind, no NUL.
bool nameable(std::string_view name);

} // namespace host
