#include "host/host_directory_find.h"

#include "host/host_file_attributes.h"
#include "host/host_file_system.h"
#include "host/host_name_resolution.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace host {

using platform::DosPath;
using platform::FoundFile;
namespace attr = platform::attr;

platform::DosStamp StampCache::of(const struct stat& st)
{
    const auto [known, fresh] = m_stamps.try_emplace(st.st_mtim.tv_sec);
    if (fresh) known->second = dos_stamp_of(st);
    return known->second;
}

std::vector<FoundFile> HostFileSystem::find(const DosPath& directory, std::string_view pattern,
                                            std::uint8_t attributes, platform::FindKind kind)
{
    std::vector<FoundFile> out;
    auto place = resolve(directory);
    if (!place || !place->exists) return out;
    const int dirfd = ::open(place->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return out;
    const bool want_dirs = (attributes & attr::Directory) != 0;
    const bool want_files = kind != platform::FindKind::DirectoriesOnly;
    const bool want_hidden = (attributes & attr::Hidden) != 0;
    DIR* handle = ::fdopendir(dirfd);
    if (!handle) {
        ::close(dirfd);
        return out;
    }
    StampCache stamps;
    auto add = [&](std::string_view name, const struct stat& st) {
        FoundFile f;
        f.name = std::string(name);
        f.attributes = attributes_of(name, st);
        f.stamp = stamps.of(st);
        f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
        f.special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
        out.push_back(std::move(f));
    };
    if (want_dirs && !place->components.empty()) {
        struct stat st {};
        for (std::string_view dot : {".", ".."})
            if (platform::wildcard_match(pattern, dot) && ::fstatat(dirfd, std::string(dot).c_str(), &st, 0) == 0)
                add(dot, st);
    }
    // The names that pass the cheap tests come first; their status is read afterwards, by
    // several threads for a large directory, since that is where the time goes.
    struct Candidate {
        std::string name;
        bool ok = false;
        struct stat st {};
    };
    std::vector<Candidate> candidates;
    while (const dirent* e = ::readdir(handle)) {
        const std::string_view name(e->d_name);
        if (platform::is_dot_entry(name)) continue;
        if (name[0] == '.' && !want_hidden) continue;
        if (e->d_type == DT_DIR && !want_dirs) continue;
        if (e->d_type == DT_REG && !want_files) continue;
        if (!nameable(name) || !platform::wildcard_match(pattern, name)) continue;
        candidates.push_back(Candidate{std::string(name)});
    }
    // Each thread opens the directory itself: threads sharing one descriptor contend for it.
    auto stat_range = [&](std::size_t first, std::size_t last) {
        const int own = ::open(place->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int fd = own >= 0 ? own : dirfd;
        for (std::size_t i = first; i < last; ++i)
            candidates[i].ok = ::fstatat(fd, candidates[i].name.c_str(), &candidates[i].st, 0) == 0;
        if (own >= 0) ::close(own);
    };
    constexpr std::size_t PerThread = 2048;
    const std::size_t threads = std::min<std::size_t>(
        {candidates.size() / PerThread + 1, std::max(1u, std::thread::hardware_concurrency()), 16});
    if (threads <= 1) {
        stat_range(0, candidates.size());
    } else {
        std::vector<std::thread> pool;
        const std::size_t chunk = (candidates.size() + threads - 1) / threads;
        for (std::size_t t = 0; t < threads; ++t)
            pool.emplace_back(stat_range, t * chunk, std::min(candidates.size(), (t + 1) * chunk));
        for (std::thread& t : pool) t.join();
    }
    out.reserve(out.size() + candidates.size());
    for (const Candidate& c : candidates) {
        if (!c.ok) continue; // a dangling link names nothing
        const bool is_dir = S_ISDIR(c.st.st_mode);
        if (is_dir ? !want_dirs : !want_files) continue;
        add(c.name, c.st);
    }
    ::closedir(handle);
    return out;
}

std::vector<FoundFile> HostFileSystem::find_for_walk(const DosPath& directory)
{
    std::vector<FoundFile> out;
    const Drive* d = drive(directory.drive);
    if (!d) return out;
    const std::string& root = d->info.root;
    // A walk names each directory as the host spells it: when the path opens as written, it
    // is the directory the case-insensitive match would find first, so the match is skipped.
    std::string host;
    int dirfd = -1;
    const bool plain = !directory.path.empty() && directory.path[0] == '\\' &&
                       directory.path.find_first_of(std::string_view("/.\0", 3)) == std::string::npos;
    if (plain) {
        if (root != "/") host = root;
        for (char c : directory.path) host.push_back(c == '\\' ? '/' : c);
        dirfd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    }
    if (dirfd < 0) {
        auto place = resolve(directory);
        if (!place || !place->exists) return out;
        host = place->host;
        // A directory that cannot be read (no permission, vanished) has no subdirectories.
        dirfd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (dirfd < 0) return out;
    }
    struct stat root_st {};
    if (::stat(root.c_str(), &root_st) != 0) {
        ::close(dirfd);
        return out;
    }
    DIR* handle = ::fdopendir(dirfd);
    if (!handle) {
        ::close(dirfd);
        return out;
    }
    const auto inside_drive = [&root](const std::string& path) {
        return root == "/" || path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                                               path[root.size()] == '/');
    };
    while (const dirent* e = ::readdir(handle)) {
        const std::string_view name(e->d_name);
        // Hidden names are never shown by a walk; "." and ".." are among them.
        if (name.empty() || name[0] == '.' || !nameable(name)) continue;
        if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
        struct stat st {};
        // Not following links, and not triggering an automount: its point counts as another
        // file system.
        if (::fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) continue;
        FoundFile f;
        if (S_ISDIR(st.st_mode)) {
            f.leaf = st.st_dev != root_st.st_dev;
        } else if (S_ISLNK(st.st_mode)) {
            // A link is shown when it leads to a directory of the drive, but never entered: its
            // directory is shown where it lies, and a link up the tree would be a loop.
            struct stat target {};
            if (::fstatat(dirfd, e->d_name, &target, 0) != 0 || !S_ISDIR(target.st_mode)) continue;
            char resolved[PATH_MAX];
            if (!::realpath(join_host_path(host, name).c_str(), resolved) || !inside_drive(resolved)) continue;
            st = target;
            f.leaf = true;
        } else {
            continue;
        }
        f.name = std::string(name);
        f.attributes = attributes_of(name, st);
        out.push_back(std::move(f));
    }
    ::closedir(handle);
    return out;
}

} // namespace host
