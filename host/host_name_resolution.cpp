/*
 * Walks a DOS path down the host's directories one component at a time, taking the spelling
 * lookup() finds at each level, and turns host paths back into DOS ones by finding the drive whose
 * root holds them. resolve() and host_path() make the same walk but differ at a missing directory:
 * the first gives up, the second goes on with the names as written. locate() uses both directions:
 * a name with a separator goes through resolve(), a bare one through a list of directories and
 * then dos_name(). A path that cannot be carried over comes back as an empty optional.
 */
#include "host/host_name_resolution.h"

#include "host/host_file_system.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace host {

using platform::DosPath;

std::string join_host_path(const std::string& dir, std::string_view name)
{
    std::string out = dir;
    // An empty dir counts as the root, and "/" gets no second separator: both give "/A" for the
    // name "A".
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool nameable(std::string_view name)
{
    // One pass over the name (find_first_of would look each character up in the set).
    for (char c : name)
        if (c == '\\' || c == '/' || c == '\0') return false;
    return true;
}

std::optional<HostFileSystem::Place> HostFileSystem::resolve(const DosPath& path) const
{
    const Drive* d = drive(path.drive);
    if (!d) return std::nullopt;
    auto components = platform::path_components(d->current, path.path);
    if (!components) return std::nullopt;
    Place place;
    // The letter becomes an index counted from 'A', in either case: 'c' and 'C' both give 2.
    place.drive = static_cast<std::size_t>(platform::upper_case(path.drive) - 'A');
    place.host = d->info.root;
    place.exists = true;
    for (std::size_t i = 0; i < components->size(); ++i) {
        std::string& c = (*components)[i];
        // Checked before the name is joined to a host path: a "/" inside it would lead into
        // another directory, and a NUL would cut the path short at the system call.
        if (!nameable(c)) return std::nullopt;
        auto found = lookup(place.host, c);
        if (found) {
            c = *found;
        } else if (i + 1 == components->size()) {
            // Only the last component may be missing. It keeps the spelling the caller wrote, so
            // place.host is the path a new file would get.
            place.exists = false;
        } else {
            return std::nullopt;
        }
        // The next lookup() reads this directory, so the path has to carry the host's spelling,
        // not the one asked for.
        place.host = join_host_path(place.host, c);
    }
    place.components = std::move(*components);
    return place;
}

std::optional<std::string> HostFileSystem::host_path(const DosPath& path) const
{
    // Each component that exists is matched as resolve() does; from the first one that does
    // not, the rest is taken as written (a file or directory a program is to make).
    const Drive* d = drive(path.drive);
    if (!d) return std::nullopt;
    auto components = platform::path_components(d->current, path.path);
    if (!components) return std::nullopt;
    std::string host = d->info.root;
    bool missing = false;
    for (std::string& c : *components) {
        if (!nameable(c)) return std::nullopt;
        if (!missing) {
            // After the first miss nothing below can exist, so lookup() is not asked again.
            if (auto found = lookup(host, c)) c = *found;
            else missing = true;
        }
        host = join_host_path(host, c);
    }
    return host;
}

std::optional<std::string> HostFileSystem::dos_name(const std::string& host) const
{
    char resolved[PATH_MAX];
    const std::size_t slash = host.rfind('/');
    // The directory is resolved; the last component stays as found, since it may be a link.
    const std::string dir = slash == 0 ? "/" : host.substr(0, slash);
    const std::string last = host.substr(slash + 1);
    if (!::realpath(dir.c_str(), resolved)) return std::nullopt;
    // The last part is empty for "/" or a path ending in "/"; then the resolved directory is the
    // whole answer.
    const std::string full = last.empty() ? std::string(resolved) : join_host_path(resolved, last);
    const Drive* best = nullptr;
    for (const auto& d : m_drives) {
        if (!d) continue;
        const std::string& root = d->info.root;
        // The character after the root must be a "/": with the root "/srv/dos", "/srv/dos/A" is
        // inside but "/srv/dos2/A" is not.
        const bool inside = root == "/" || full == root ||
                            (full.size() > root.size() && full.compare(0, root.size(), root) == 0 && full[root.size()] == '/');
        // Drive roots may lie within one another. The longest one wins, which gives the shortest
        // DOS path.
        if (inside && (!best || root.size() > best->info.root.size())) best = &*d;
    }
    if (!best) return std::nullopt;
    // Cuts off the root and its "/": "/srv/dos/GAMES/A.EXE" under "/srv/dos" leaves "GAMES/A.EXE",
    // and "X:\GAMES\A.EXE" for a drive X. When full is the root itself, min() keeps the start
    // within the string and the rest is empty.
    std::string rest = best->info.root == "/" ? full.substr(1) : full.substr(std::min(full.size(), best->info.root.size() + 1));
    std::string out(1, best->info.letter);
    out += ":\\";
    for (char c : rest) {
        if (c == '\\') return std::nullopt; // a host name with a backslash has no DOS spelling
        out += c == '/' ? '\\' : c;
    }
    return out;
}

std::optional<std::string> HostFileSystem::locate(std::string_view name)
{
    // stat() follows links, so a link to a regular file counts and a dangling one does not.
    auto regular = [](const std::string& host) {
        struct stat st {};
        return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    if (name.empty()) return std::nullopt;
    // A name with a separator or a drive is tried in that one place; the directories below are not
    // searched for it.
    if (name.find_first_of("\\/:") != std::string_view::npos) {
        auto path = platform::parse_dos_path(name, m_current);
        if (!path) return std::nullopt;
        auto place = resolve(*path);
        if (!place || !place->exists || !regular(place->host)) return std::nullopt;
        // The components carry the host's spelling by now, since resolve() replaced each one it
        // found.
        return platform::drive_and_directory(platform::upper_case(path->drive), platform::join_components(place->components));
    }
    std::vector<std::string> dirs;
    // The order decides which of several programs of one name is found: the current directory,
    // then the program directory, then the search path.
    if (const Drive* d = drive(m_current)) dirs.push_back(host_of(*d, d->current));
    if (!m_program_dir.empty()) dirs.push_back(m_program_dir);
    dirs.insert(dirs.end(), m_search_path.begin(), m_search_path.end());
    for (const std::string& dir : dirs) {
        auto found = lookup(dir, name);
        if (!found) continue;
        const std::string host = join_host_path(dir, *found);
        if (!regular(host)) continue;
        // A file outside the drives has no DOS name, so the search goes on to the next directory.
        if (auto dos = dos_name(host)) return dos;
    }
    return std::nullopt;
}

std::optional<std::string> HostFileSystem::program_directory()
{
    if (m_program_dir.empty()) return std::nullopt;
    auto name = dos_name(m_program_dir);
    if (!name) return std::nullopt;
    // A drive's root already ends in a backslash, as "X:\" does, and must not get a second one.
    if (name->back() != '\\') *name += '\\';
    return name;
}

} // namespace host
