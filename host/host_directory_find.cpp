#include "host/host_directory_find.h"

#include "host/host_file_attributes.h"
#include "host/host_file_system.h"
#include "host/host_name_resolution.h"
#include "host/host_temporary_files.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <new>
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

namespace {

// The status fields the listing shows or the attributes need.
constexpr unsigned StatusMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE | STATX_MTIME;

} // namespace

EntryKind entry_kind(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::File;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return EntryKind::Special;
    default:
        // A link is what it names; DT_UNKNOWN comes from file systems that keep no types.
        return EntryKind::Unknown;
    }
}

std::size_t EntryBuffer::fit(std::uint64_t directory_bytes)
{
    const std::size_t size = size_for(directory_bytes);
    if (size > m_size) {
        // Default-initialised: the kernel fills what a read returns, nothing reads the rest.
        m_data = std::make_unique_for_overwrite<char[]>(size);
        m_size = size;
    }
    return m_size;
}

bool status_of(int dirfd, const char* name, struct stat& st)
{
    struct statx sx {};
    // Links are followed: an entry is what it names.
    if (::statx(dirfd, name, AT_STATX_SYNC_AS_STAT, StatusMask, &sx) != 0) return false;
    st = {};
    st.st_mode = sx.stx_mode;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
    st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
    return true;
}

namespace {

// The details of entries of one directory. The directory is named by its host path and known by
// its device and inode: no descriptor is held between reads (NewLark keeps its listing for as
// long as it shows it, and an open directory would keep a removable drive from being
// unmounted), and a read finds nothing once another directory stands at that path.
class HostDetailReader : public platform::DetailReader {
public:
    HostDetailReader(std::string dir, dev_t dev, ino_t ino, HostUser user)
        : m_dir(std::move(dir)), m_dev(dev), m_ino(ino), m_user(std::move(user))
    {
    }
    std::optional<platform::EntryDetails> read(const std::string& name) override
    {
        if (!nameable(name)) return std::nullopt;
        const int dirfd = ::open(m_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0) return std::nullopt;
        struct stat dir_st {}, st {};
        const bool same = ::fstat(dirfd, &dir_st) == 0 && dir_st.st_dev == m_dev && dir_st.st_ino == m_ino;
        const bool found = same && status_of(dirfd, name.c_str(), st);
        ::close(dirfd);
        if (!found) return std::nullopt;
        platform::EntryDetails d;
        d.attributes = host_attributes(name, st, m_user);
        d.stamp = m_stamps.of(st);
        d.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
        d.special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
        return d;
    }

private:
    std::string m_dir;
    dev_t m_dev;
    ino_t m_ino;
    HostUser m_user;
    StampCache m_stamps;
};

} // namespace

std::vector<FoundFile> HostFileSystem::find(const DosPath& directory, std::string_view pattern,
                                            std::uint8_t attributes, platform::FindKind kind)
{
    return search(directory, pattern, attributes, kind, platform::FindFields::All);
}

std::vector<FoundFile> HostFileSystem::find_for_listing(const DosPath& directory, std::string_view pattern,
                                                        std::uint8_t attributes, platform::FindKind kind,
                                                        platform::FindFields fields)
{
    return search(directory, pattern, attributes, kind, fields);
}

std::unique_ptr<platform::DetailReader> HostFileSystem::detail_reader(const DosPath& directory)
{
    auto place = resolve(directory);
    if (!place || !place->exists) return nullptr;
    struct stat st {};
    if (::stat(place->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    return std::make_unique<HostDetailReader>(place->host, st.st_dev, st.st_ino, m_user);
}

std::vector<FoundFile> HostFileSystem::search(const DosPath& directory, std::string_view pattern,
                                              std::uint8_t attributes, platform::FindKind kind,
                                              platform::FindFields fields)
{
    std::vector<FoundFile> out;
    auto place = resolve(directory);
    if (!place || !place->exists) return out;
    const int dirfd = ::open(place->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return out;
    const bool want_dirs = (attributes & attr::Directory) != 0;
    const bool want_files = kind != platform::FindKind::DirectoriesOnly;
    const bool want_hidden = (attributes & attr::Hidden) != 0;
    const bool names_only = fields == platform::FindFields::NamesAndKinds;
    const bool every_name = pattern == "*.*"; // matches every name, with or without a dot
    StampCache stamps;
    auto fill = [&](FoundFile& f, const struct stat& st) {
        f.attributes = attributes_of(f.name, st);
        f.stamp = stamps.of(st);
        f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
        f.special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
    };
    if (want_dirs && !place->components.empty()) {
        struct stat st {};
        for (std::string_view dot : {".", ".."})
            if (platform::wildcard_match(pattern, dot) && ::fstatat(dirfd, std::string(dot).c_str(), &st, 0) == 0) {
                FoundFile f;
                f.name = std::string(dot);
                fill(f, st);
                out.push_back(std::move(f));
            }
    }
    // The names that pass the cheap tests come first, in the directory's order. An entry whose
    // type tells its kind needs no status read when only names and kinds are wanted; the
    // status of the others is read afterwards, by several threads for a large directory.
    std::vector<std::size_t> unread; // positions in out
    // Room for every entry at once: the directory's size in bytes bounds their number (an entry
    // takes more than 16 bytes on the common file systems), and room not used costs no memory.
    struct stat dir_st {};
    const bool sized = ::fstat(dirfd, &dir_st) == 0 && dir_st.st_size > 0;
    if (sized) {
        try {
            out.reserve(std::min<std::size_t>(static_cast<std::size_t>(dir_st.st_size) / 16, std::size_t{1} << 20));
        } catch (const std::bad_alloc&) {
            // The entries are added one by one then.
        }
    }
    m_entries.read(dirfd, sized ? static_cast<std::uint64_t>(dir_st.st_size) : 0, [&](std::string_view name, unsigned char type) {
        if (platform::is_dot_entry(name)) return;
        // What a copy killed at the moment of its rename left goes when the directory is next
        // listed; a live copy holds its file locked and keeps it.
        if (name[0] == '.' && is_temporary_name(name, CopyTempPrefix)) {
            remove_stale_temporaries(dirfd, name, CopyTempPrefix);
            return;
        }
        if (name[0] == '.' && !want_hidden) return;
        const EntryKind k = entry_kind(type);
        if (k == EntryKind::Directory && !want_dirs) return;
        if ((k == EntryKind::File || k == EntryKind::Special) && !want_files) return;
        // A directory entry never holds "/" or NUL: only a backslash keeps a name from DOS paths.
        if (name.find('\\') != std::string_view::npos) return;
        if (!every_name && !platform::wildcard_match(pattern, name)) return;
        FoundFile f;
        f.name = std::string(name);
        if (names_only && k != EntryKind::Unknown) {
            f.attributes = k == EntryKind::Directory ? attr::Directory : 0;
            if (name[0] == '.') f.attributes |= attr::Hidden;
            f.special = k == EntryKind::Special;
            f.details = false;
        } else {
            unread.push_back(out.size());
        }
        out.push_back(std::move(f));
    });
    struct Status {
        bool ok = false;
        struct stat st {};
    };
    std::vector<Status> status(unread.size());
    // Each thread opens the directory itself: threads sharing one descriptor contend for it.
    auto stat_range = [&](std::size_t first, std::size_t last) {
        const bool shared = last - first == unread.size(); // one thread: the search's own descriptor
        const int own = shared ? -1 : ::open(place->host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int fd = own >= 0 ? own : dirfd;
        for (std::size_t i = first; i < last; ++i)
            status[i].ok = status_of(fd, out[unread[i]].name.c_str(), status[i].st);
        if (own >= 0) ::close(own);
    };
    constexpr std::size_t PerThread = 2048;
    // The number of processors is read (from /sys) only for a directory that could use them.
    const std::size_t threads = unread.size() < PerThread ? 1 : std::min<std::size_t>(
        {unread.size() / PerThread + 1, std::max(1u, std::thread::hardware_concurrency()), 16});
    if (threads <= 1) {
        stat_range(0, unread.size());
    } else {
        std::vector<std::thread> pool;
        const std::size_t chunk = (unread.size() + threads - 1) / threads;
        for (std::size_t t = 0; t < threads; ++t)
            pool.emplace_back(stat_range, t * chunk, std::min(unread.size(), (t + 1) * chunk));
        for (std::thread& t : pool) t.join();
    }
    ::close(dirfd);
    if (unread.empty()) return out;
    // Entries whose status could not be read (a dangling link names nothing; a file removed
    // meanwhile is gone) or whose kind was not asked for are left out.
    std::vector<bool> drop(out.size(), false);
    for (std::size_t i = 0; i < unread.size(); ++i) {
        FoundFile& f = out[unread[i]];
        const bool is_dir = S_ISDIR(status[i].st.st_mode);
        if (!status[i].ok || (is_dir ? !want_dirs : !want_files)) drop[unread[i]] = true;
        else fill(f, status[i].st);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!drop[i]) {
            if (kept != i) out[kept] = std::move(out[i]);
            ++kept;
        }
    out.resize(kept);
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
    // A walk starts at the drive's root: its device is read there and kept for the directories
    // below it, so that a drive mounted anew is seen by the next walk.
    const bool at_root = directory.path == "\\";
    if (at_root || m_walk_root.drive != d->info.letter) {
        struct stat root_st {};
        if (::stat(root.c_str(), &root_st) != 0) {
            ::close(dirfd);
            return out;
        }
        m_walk_root = WalkRoot{d->info.letter, root_st.st_dev};
    }
    const dev_t root_device = m_walk_root.device;
    const auto inside_drive = [&root](const std::string& path) {
        return root == "/" || path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                                               path[root.size()] == '/');
    };
    // A walk meets small directories: the buffer's smallest size reads most in one call.
    m_entries.read(dirfd, 0, [&](std::string_view name, unsigned char type) {
        // Hidden names are never shown by a walk; "." and ".." are among them.
        if (name.empty() || name[0] == '.' || !nameable(name)) return;
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) return;
        struct stat st {};
        // Not following links, and not triggering an automount: its point counts as another
        // file system.
        if (::fstatat(dirfd, name.data(), &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return;
        FoundFile f;
        if (S_ISDIR(st.st_mode)) {
            f.leaf = st.st_dev != root_device;
        } else if (S_ISLNK(st.st_mode)) {
            // A link is shown when it leads to a directory of the drive, but never entered: its
            // directory is shown where it lies, and a link up the tree would be a loop.
            struct stat target {};
            if (::fstatat(dirfd, name.data(), &target, 0) != 0 || !S_ISDIR(target.st_mode)) return;
            char resolved[PATH_MAX];
            if (!::realpath(join_host_path(host, name).c_str(), resolved) || !inside_drive(resolved)) return;
            st = target;
            f.leaf = true;
        } else {
            return;
        }
        f.name = std::string(name);
        f.attributes = attributes_of(name, st);
        out.push_back(std::move(f));
    });
    ::close(dirfd);
    return out;
}

} // namespace host
