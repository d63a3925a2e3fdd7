/*
 * Looks the directories up in the environment on each call and caches nothing, so a changed
 * variable takes effect at the next call. Where a single directory is wanted, an empty string
 * means none was found, and callers have to test for it before appending a path.
 */
#include "host/xdg_directories.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace host {
namespace {

// The value of an XDG variable that names one directory, when it is an absolute path.
std::string absolute_variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string below_home(std::string_view rest)
{
    const std::string home = home_directory();
    // Without this test an empty home would give a path directly under the root, such as /.config.
    return home.empty() ? std::string() : home + "/" + std::string(rest);
}

} // namespace

std::string home_directory()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string config_home()
{
    if (std::string dir = absolute_variable("XDG_CONFIG_HOME"); !dir.empty()) return dir;
    return below_home(".config");
}

std::string data_home()
{
    if (std::string dir = absolute_variable("XDG_DATA_HOME"); !dir.empty()) return dir;
    return below_home(".local/share");
}

std::vector<std::string> data_dirs()
{
    const char* value = std::getenv("XDG_DATA_DIRS");
    // An unset variable counts as an empty list, so it reaches the defaults just as a list of only
    // relative entries does.
    std::vector<std::string> dirs = absolute_entries(value ? value : "");
    if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

std::vector<std::string> absolute_entries(std::string_view list)
{
    std::vector<std::string> out;
    for (;;) {
        const std::size_t colon = list.find(':');
        // Without a colon the count is npos, which takes the rest: "/a::b:/c" yields /a and /c.
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty() && entry[0] == '/') out.emplace_back(entry);
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return out;
}

} // namespace host
