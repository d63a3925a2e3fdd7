#include "host/host_names.h"

#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

namespace host {

std::optional<std::string> find_in_host_dir(const std::string& dir, std::string_view name)
{
    std::string exact = dir;
    if (exact.empty() || exact.back() != '/') exact += '/';
    exact += name;
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return std::string(name);
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(handle)) {
        const std::string_view entry(e->d_name);
        if (platform::same_name(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    ::closedir(handle);
    return best;
}

} // namespace host
