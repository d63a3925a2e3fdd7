// Reading a whole file by the name a script gives.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileReader {
public:
    virtual ~FileReader() = default;
    // The file's bytes, or nothing when it cannot be found or opened.
    virtual std::optional<std::string> read_file(std::string_view name) = 0;
};

} // namespace platform
