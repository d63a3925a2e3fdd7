// The environment strings the program was started with.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Environment {
public:
    virtual ~Environment() = default;
    // The value of the entry NAME=value, the name compared exactly.
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

} // namespace platform
