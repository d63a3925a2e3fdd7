// The string table of BL-DLL.
#pragma once

namespace dll::msg {

constexpr int ExecutableNotFoundNumber = 199;
constexpr const char* ExecutableNotFound = "Executable not found in Path or current directory";

} // namespace dll::msg
