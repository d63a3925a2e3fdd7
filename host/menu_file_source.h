// The menu file on Linux: a name is searched in a list of directories (its last component
// matched regardless of letter case), re-opened by its absolute path, stamped with its
// modification time in nanoseconds.
#pragma once
#include "platform/menu_source.h"

#include <vector>

namespace host {

class HostMenuSource : public platform::MenuSource {
public:
    // A name without "/" (or "\") is looked for in these directories, in order.
    explicit HostMenuSource(std::vector<std::string> search) : m_search(std::move(search)) {}

    std::unique_ptr<platform::MenuFile> open(std::string_view name, std::string& full_path) override;
    std::unique_ptr<platform::MenuFile> reopen(std::string_view full_path) override;
    platform::BlockFault get_block(platform::MenuBlock& block, std::size_t size) override;

private:
    std::vector<std::string> m_search;
};

// The directories NewLark searches for its menu file: the current directory, the directory of
// the profile file, the program's own directory.
std::vector<std::string> menu_search_directories(const std::string& profile_path);

} // namespace host
