// The in-memory current directory over a set of known directories.
#pragma once
#include "platform/working_directory.h"

#include <set>

namespace platform {

class MemoryWorkingDirectory : public WorkingDirectory {
public:
    std::string current() override { return m_current; }
    bool enter(std::string_view path) override;
    std::string host_path(std::string_view path) override { return std::string(path); }

    // A directory that may be entered, "D:\WORK" (every drive's root may be).
    void add_directory(std::string_view path);
    void set_current(std::string path) { m_current = std::move(path); }

private:
    std::string resolve(std::string_view path) const;
    std::string m_current = "C:\\";
    std::set<std::string> m_known;
};

} // namespace platform
