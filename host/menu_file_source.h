// The menu file on Linux: a name is searched in a list of directories (its last component
// matched regardless of letter case), re-opened by its absolute path, stamped with its
// modification time in nanoseconds.
#pragma once
#include "platform/menu_source.h"

#include <string_view>
#include <vector>

namespace host {

class HostMenuSource : public platform::MenuSource {
public:
    // A name without "/" (or "\") is looked for in these directories, in order.
    explicit HostMenuSource(std::vector<std::string> search) : m_search(std::move(search)) {}
    void set_search(std::vector<std::string> search) { m_search = std::move(search); }

    std::unique_ptr<platform::MenuFile> open(std::string_view name, std::string& full_path) override;
    std::unique_ptr<platform::MenuFile> reopen(std::string_view full_path) override;
    platform::BlockFault get_block(platform::MenuBlock& block, std::size_t size) override;

private:
    std::vector<std::string> m_search;
};

// The directories a menu file the user named is searched in: the current directory, the
// directory of the profile file, the program's own directory.
std::vector<std::string> menu_search_directories(const std::string& profile_path);

// The directories the menu file is searched in when none was named: the user's configuration
// directory ($XDG_CONFIG_HOME/baylark) and the program's own data directory (share/baylark
// beside the program's bin). Never the current directory: a menu file that came with
// downloaded files must not run its start-up block because NewLark was started there.
std::vector<std::string> default_menu_search_directories();

// Where a menu file of that name is made when none was found: in $XDG_CONFIG_HOME/baylark/
// (empty when there is no configuration directory).
std::string default_menu_path(std::string_view file_name);

// Writes a new file at path holding text, its directories made (mode 0700) where missing. It
// appears whole or not at all, and never replaces anything already there; false, with the
// reason in problem, when it cannot be written.
bool write_new_menu_file(const std::string& path, std::string_view text, std::string& problem);

} // namespace host
