// The current drive and directory, as program launching and the directory exchange between
// programs need them: read it, enter a directory, and name a script path on the host.
#pragma once
#include <string>
#include <string_view>

namespace platform {

class WorkingDirectory {
public:
    virtual ~WorkingDirectory() = default;
    // The current drive and directory, "C:\" for a root and "C:\DOS" below it.
    virtual std::string current() = 0;
    // Makes a directory current (absolute with its drive, or relative to the current one);
    // false when it cannot be entered.
    virtual bool enter(std::string_view path) = 0;
    // The host's name for a path a script gives (a program to start).
    virtual std::string host_path(std::string_view path) = 0;
};

} // namespace platform
