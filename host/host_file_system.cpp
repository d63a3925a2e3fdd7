#include "host/host_file_system.h"

#include "host/host_names.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unordered_map>
#include <unistd.h>

namespace host {

using platform::DosPath;
using platform::FoundFile;
namespace attr = platform::attr;

namespace {

std::string join(const std::string& dir, std::string_view name)
{
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// A host name a DOS path can carry: no separator of either kind, no NUL.
bool nameable(std::string_view name) { return name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos; }

platform::DosStamp stamp_of(const struct stat& st)
{
    std::tm tm{};
    const std::time_t t = st.st_mtim.tv_sec;
    if (!localtime_r(&t, &tm)) return {};
    return platform::pack_dos_stamp(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

class HostReadStream : public platform::ReadStream {
public:
    explicit HostReadStream(int fd) : m_fd(fd) {}
    ~HostReadStream() override { ::close(m_fd); }
    std::optional<std::uint64_t> length() override
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }
    platform::DosStamp stamp() override
    {
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? stamp_of(st) : platform::DosStamp{};
    }
    long long read(char* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, size);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The prefix of the temporary files a copy writes beside its target.
constexpr std::string_view CopyTempPrefix = ".bl-copy-";

// A hidden name for a temporary file in dir that does not exist yet.
std::string temp_name(const std::string& dir)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%.*s%012llx", static_cast<int>(CopyTempPrefix.size()), CopyTempPrefix.data(),
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return join(dir, suffix);
}

// Whether O_TMPFILE files can be given a name through /proc (checked once).
bool can_link_anonymous()
{
    static const bool ok = ::access("/proc/self/fd", X_OK) == 0;
    return ok;
}

// A file target. Written as an anonymous file (O_TMPFILE) that gets its name only at commit, so
// a killed copy leaves nothing behind; where the file system has no anonymous files, under a
// hidden temporary name beside the target, locked while in use so that a later operation can
// tell a leftover from a live copy. A new target is linked in without replacing anything (a
// name that appeared meanwhile fails the copy); an existing one is replaced by a rename.
class HostFileStream : public platform::WriteStream {
public:
    struct Target {
        std::string host;       // the target's host path
        std::string dir;        // its directory
        bool replacing = false; // the target exists and is replaced
        mode_t mode = 0;        // permission bits of the result
        uid_t owner = static_cast<uid_t>(-1);
        gid_t group = static_cast<gid_t>(-1);
        mode_t umask = 022;
    };
    HostFileStream(int fd, std::string temp, Target target, std::function<void()> on_commit)
        : m_fd(fd), m_temp(std::move(temp)), m_target(std::move(target)), m_on_commit(std::move(on_commit))
    {
    }
    ~HostFileStream() override
    {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_done && !m_temp.empty()) ::unlink(m_temp.c_str());
    }
    bool write(const char* data, std::size_t size) override { return write_all(m_fd, data, size); }
    void copy_stamp(platform::ReadStream& source) override
    {
        if (auto* host = dynamic_cast<HostReadStream*>(&source)) {
            struct stat st {};
            if (::fstat(host->fd(), &st) == 0) {
                m_times[0] = st.st_atim;
                m_times[1] = st.st_mtim;
                m_has_times = true;
                // A new file gets the source's permission bits, as far as the umask allows and
                // without set-id bits; a replaced one keeps its own.
                if (!m_target.replacing) m_target.mode = st.st_mode & 0777 & ~m_target.umask;
            }
        }
    }
    bool commit() override
    {
        if (m_has_times) ::futimens(m_fd, m_times);
        ::fchmod(m_fd, m_target.mode);
        // A replaced file keeps its owner and group where the host lets us.
        if (m_target.replacing && ::fchown(m_fd, m_target.owner, m_target.group) != 0)
            if (::fchown(m_fd, static_cast<uid_t>(-1), m_target.group) != 0) { /* kept as ours */ }
        const bool ok = m_temp.empty() ? commit_anonymous() : commit_named();
        const int fd = m_fd;
        m_fd = -1;
        const bool closed = ::close(fd) == 0;
        if (!ok) return false;
        m_done = true;
        if (m_on_commit) m_on_commit();
        return closed;
    }
    int fd() const { return m_fd; }

private:
    bool commit_anonymous()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        if (!m_target.replacing)
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.host.c_str(), AT_SYMLINK_FOLLOW) == 0;
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string temp = temp_name(m_target.dir);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno == EEXIST) continue;
                return false;
            }
            if (::rename(temp.c_str(), m_target.host.c_str()) == 0) return true;
            ::unlink(temp.c_str());
            return false;
        }
        return false;
    }
    bool commit_named()
    {
        if (m_target.replacing) return ::rename(m_temp.c_str(), m_target.host.c_str()) == 0;
        if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.host.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // No exchange flags on this file system: a hard link never replaces either.
        if (::link(m_temp.c_str(), m_target.host.c_str()) != 0) return false;
        ::unlink(m_temp.c_str());
        return true;
    }

    int m_fd;
    std::string m_temp; // empty for an anonymous file
    Target m_target;
    std::function<void()> m_on_commit;
    struct timespec m_times[2] {};
    bool m_has_times = false;
    bool m_done = false;
};

class HostDeviceStream : public platform::WriteStream {
public:
    explicit HostDeviceStream(int fd) : m_fd(fd) {}
    ~HostDeviceStream() override
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool write(const char* data, std::size_t size) override { return write_all(m_fd, data, size); }
    void copy_stamp(platform::ReadStream&) override {}
    bool commit() override
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace

std::vector<std::string> split_search_path(std::string_view path)
{
    std::vector<std::string> dirs;
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (!dir.empty()) dirs.push_back(dir);
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return dirs;
}

HostFileSystem::HostFileSystem(std::vector<HostDrive> drives, std::map<std::string, std::string> devices,
                               std::string program_dir, std::vector<std::string> search_path)
    : m_devices(std::move(devices)), m_program_dir(std::move(program_dir)), m_search_path(std::move(search_path))
{
    for (HostDrive& d : drives) {
        const char letter = platform::upper_case(d.letter);
        if (letter < 'A' || letter > 'Z') continue;
        m_drives[static_cast<std::size_t>(letter - 'A')] = Drive{std::move(d), {}};
    }
    for (std::size_t i = 0; i < m_drives.size() && !m_current; ++i)
        if (m_drives[i]) m_current = static_cast<char>('A' + i);
    m_uid = ::geteuid();
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        m_groups.resize(static_cast<std::size_t>(n));
        m_groups.resize(static_cast<std::size_t>(std::max(0, ::getgroups(n, m_groups.data()))));
    }
    m_groups.push_back(::getegid());
    m_umask = process_umask();
}

const HostFileSystem::Drive* HostFileSystem::drive(char letter) const
{
    letter = platform::upper_case(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    const auto& d = m_drives[static_cast<std::size_t>(letter - 'A')];
    return d ? &*d : nullptr;
}

HostFileSystem::Drive* HostFileSystem::drive(char letter)
{
    return const_cast<Drive*>(static_cast<const HostFileSystem*>(this)->drive(letter));
}

std::string HostFileSystem::host_of(const Drive& d, const std::vector<std::string>& components) const
{
    std::string out = d.info.root;
    for (const std::string& c : components) out = join(out, c);
    return out;
}

platform::DriveTable HostFileSystem::drive_table() const
{
    // The drives never change; their kinds come from the mount table, read the first time.
    if (!m_table) {
        std::vector<std::string> roots;
        for (const auto& d : m_drives)
            if (d) roots.push_back(d->info.root);
        const std::vector<std::uint8_t> kinds = drive_kinds(roots);
        platform::DriveTable table{};
        for (std::size_t i = 0, k = 0; i < m_drives.size(); ++i)
            if (m_drives[i]) table[i] = static_cast<std::uint8_t>(m_drives[i]->info.flags | kinds[k++]);
        m_table = table;
    }
    return *m_table;
}

bool HostFileSystem::select_drive(char letter)
{
    if (!drive(letter)) return false;
    m_current = platform::upper_case(letter);
    return true;
}

std::optional<std::string> HostFileSystem::current_directory(char letter) const
{
    const Drive* d = drive(letter);
    if (!d) return std::nullopt;
    return platform::join_components(d->current);
}

std::optional<HostFileSystem::Place> HostFileSystem::resolve(const DosPath& path) const
{
    const Drive* d = drive(path.drive);
    if (!d) return std::nullopt;
    auto components = platform::path_components(d->current, path.path);
    if (!components) return std::nullopt;
    Place place;
    place.drive = static_cast<std::size_t>(platform::upper_case(path.drive) - 'A');
    place.host = d->info.root;
    place.exists = true;
    for (std::size_t i = 0; i < components->size(); ++i) {
        std::string& c = (*components)[i];
        if (!nameable(c)) return std::nullopt;
        auto found = lookup(place.host, c);
        if (found) {
            c = *found;
        } else if (i + 1 == components->size()) {
            place.exists = false;
        } else {
            return std::nullopt;
        }
        place.host = join(place.host, c);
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
            if (auto found = lookup(host, c)) c = *found;
            else missing = true;
        }
        host = join(host, c);
    }
    return host;
}

bool HostFileSystem::change_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return false;
    struct stat st {};
    if (::stat(place->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (::access(place->host.c_str(), X_OK) != 0) return false;
    Drive& d = *m_drives[place->drive];
    d.current = std::move(place->components);
    return true;
}

bool HostFileSystem::make_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || place->exists || place->components.empty()) return false;
    return ::mkdir(place->host.c_str(), 0777) == 0;
}

bool HostFileSystem::remove_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists || place->components.empty()) return false;
    // A drive's current directory cannot be removed, as with DOS.
    for (const auto& d : m_drives) {
        if (!d) continue;
        const std::string current = host_of(*d, d->current);
        if (current == place->host) return false;
    }
    return ::rmdir(place->host.c_str()) == 0;
}

bool HostFileSystem::writable(const struct stat& st) const
{
    // The superuser may write anything; a file with no write permission at all still counts
    // as write-protected for it, as rm and DOS both treat it.
    if (m_uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (st.st_uid == m_uid) return (st.st_mode & S_IWUSR) != 0;
    if (std::find(m_groups.begin(), m_groups.end(), st.st_gid) != m_groups.end()) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

std::uint8_t HostFileSystem::attributes_of(std::string_view name, const struct stat& st) const
{
    std::uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= attr::Directory;
    else if (!writable(st)) a |= attr::ReadOnly;
    if (!name.empty() && name[0] == '.' && !platform::is_dot_entry(name)) a |= attr::Hidden;
    return a;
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
    // Files of a directory often share their modification second: each second's local date
    // and time is worked out once.
    std::unordered_map<std::time_t, platform::DosStamp> stamps;
    auto add = [&](std::string_view name, const struct stat& st) {
        FoundFile f;
        f.name = std::string(name);
        f.attributes = attributes_of(name, st);
        const auto [known, fresh] = stamps.try_emplace(st.st_mtim.tv_sec);
        if (fresh) known->second = stamp_of(st);
        f.stamp = known->second;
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

std::optional<std::uint8_t> HostFileSystem::attributes(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return std::nullopt;
    struct stat st {};
    if (::stat(place->host.c_str(), &st) != 0) return std::nullopt;
    return attributes_of(place->components.empty() ? std::string_view() : place->components.back(), st);
}

bool HostFileSystem::set_attributes(const DosPath& path, std::uint8_t attributes)
{
    auto place = resolve(path);
    if (!place || !place->exists) return false;
    struct stat st {};
    if (::stat(place->host.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    mode_t mode = st.st_mode & 07777;
    if (attributes & attr::ReadOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (!writable(st)) mode |= S_IWUSR;
    if (mode == (st.st_mode & 07777)) return true;
    return ::chmod(place->host.c_str(), mode) == 0;
}

bool HostFileSystem::remove_file(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return false;
    struct stat st {};
    if (::lstat(place->host.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
    // Only regular files are deleted; a link counts as the file it names.
    struct stat target {};
    if (::stat(place->host.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || !writable(target)) return false;
    if (::unlink(place->host.c_str()) != 0) return false;
    note_removed(place->host);
    return true;
}

platform::RenameResult HostFileSystem::rename_file(const DosPath& from, const DosPath& to, platform::Replace replace)
{
    using platform::RenameResult;
    auto source = resolve(from);
    auto target = resolve(to);
    if (!source || !source->exists || !target || target->components.empty()) return RenameResult::Failed;
    struct stat sst {}, followed {};
    // Only regular files are renamed; a link counts as the file it names.
    if (::lstat(source->host.c_str(), &sst) != 0 || !(S_ISREG(sst.st_mode) || S_ISLNK(sst.st_mode)) ||
        ::stat(source->host.c_str(), &followed) != 0 || !S_ISREG(followed.st_mode))
        return RenameResult::Failed;
    std::string target_host = target->host;
    auto renamed = [&](const std::string& to) {
        note_removed(source->host);
        note_made(to);
        return RenameResult::Done;
    };
    if (target->exists) {
        struct stat tst {};
        if (::lstat(target->host.c_str(), &tst) == 0 && tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino) {
            // The same file under another letter case: the new name is the one written.
            const std::size_t sep = to.path.find_last_of("\\/");
            const std::string written = sep == std::string::npos ? to.path : to.path.substr(sep + 1);
            target_host = join(target->host.substr(0, target->host.rfind('/')), written);
            if (target_host == source->host) return RenameResult::Done;
            if (::rename(source->host.c_str(), target_host.c_str()) == 0) return renamed(target_host);
            return RenameResult::Failed;
        }
        if (replace == platform::Replace::Never) return RenameResult::Failed;
        struct stat fst {};
        if (::stat(target->host.c_str(), &fst) == 0 && (S_ISDIR(fst.st_mode) || !writable(fst)))
            return RenameResult::Failed;
        if (::rename(source->host.c_str(), target_host.c_str()) == 0) return renamed(target_host);
    } else {
        // Never over a file that is there under this name now (one the same operation made, or
        // the same name in another letter case on a file system that ignores letter case).
        if (::renameat2(AT_FDCWD, source->host.c_str(), AT_FDCWD, target_host.c_str(), RENAME_NOREPLACE) == 0)
            return renamed(target_host);
        if (errno == EINVAL || errno == ENOSYS) {
            // The file system cannot refuse to replace: a hard link never replaces either.
            if (::link(source->host.c_str(), target_host.c_str()) == 0) {
                ::unlink(source->host.c_str());
                return renamed(target_host);
            }
            if (errno == EXDEV) return platform::RenameResult::CrossDevice;
            return RenameResult::Failed;
        }
    }
    return errno == EXDEV ? RenameResult::CrossDevice : RenameResult::Failed;
}

bool HostFileSystem::same_file(const DosPath& a, const DosPath& b)
{
    auto pa = resolve(a);
    auto pb = resolve(b);
    if (!pa || !pb || !pa->exists || !pb->exists) return false;
    struct stat sa {}, sb {};
    return ::stat(pa->host.c_str(), &sa) == 0 && ::stat(pb->host.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::optional<platform::FreeSpace> HostFileSystem::free_space(char letter)
{
    const Drive* d = drive(letter);
    if (!d) return std::nullopt;
    struct statvfs vfs {};
    if (::statvfs(d->info.root.c_str(), &vfs) != 0) return std::nullopt;
    platform::FreeSpace space;
    space.available_clusters = vfs.f_bavail;
    const std::uint64_t cluster = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (cluster % 512 == 0) {
        space.bytes_per_sector = 512;
        space.sectors_per_cluster = cluster / 512;
    } else {
        space.bytes_per_sector = cluster;
        space.sectors_per_cluster = 1;
    }
    return space;
}

std::unique_ptr<platform::ReadStream> HostFileSystem::open_read(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return nullptr;
    // Only regular files are read, and a special file never blocks the open.
    const int fd = open_regular_file(place->host);
    if (fd < 0) return nullptr;
    return std::make_unique<HostReadStream>(fd);
}

std::unique_ptr<platform::WriteStream> HostFileSystem::create_file(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || place->components.empty()) return nullptr;
    HostFileStream::Target target;
    target.host = place->host;
    target.dir = place->host.substr(0, place->host.rfind('/'));
    if (target.dir.empty()) target.dir = "/";
    target.umask = m_umask;
    target.mode = 0666 & ~m_umask;
    if (place->exists) {
        struct stat st {};
        if (::stat(place->host.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) || !writable(st)) return nullptr;
            target.replacing = true;
            target.mode = st.st_mode & 07777; // a replaced file keeps its permissions and owner
            target.owner = st.st_uid;
            target.group = st.st_gid;
        } else if (::lstat(place->host.c_str(), &st) == 0) {
            return nullptr; // a dangling link is not replaced by a copy
        }
    }
    auto made = [this, host = target.host] { note_made(host); };
    if (can_link_anonymous()) {
        const int fd = ::open(target.dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // A replacing copy gets a name for the moment of its rename: locked, so that no
            // other operation takes it for a leftover meanwhile.
            if (target.replacing) ::flock(fd, LOCK_EX | LOCK_NB);
            return std::make_unique<HostFileStream>(fd, std::string(), std::move(target), made);
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return nullptr;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = temp_name(target.dir);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Held while the copy lives, so that a later operation never takes it for a leftover.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return std::make_unique<HostFileStream>(fd, std::move(temp), std::move(target), made);
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

std::unique_ptr<platform::WriteStream> HostFileSystem::open_device(std::string_view device)
{
    auto it = m_devices.find(platform::upper_text(device));
    if (it == m_devices.end()) return nullptr;
    const int fd = ::open(it->second.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<HostDeviceStream>(fd);
}

bool HostFileSystem::copy_data(platform::ReadStream& from, platform::WriteStream& to)
{
    auto* source = dynamic_cast<HostReadStream*>(&from);
    auto* target = dynamic_cast<HostFileStream*>(&to);
    if (source && target) {
        // The kernel's copy: no trip through user memory, and a reflink where the file system has one.
        for (;;) {
            const ssize_t n = ::copy_file_range(source->fd(), nullptr, target->fd(), nullptr, 1 << 30, 0);
            if (n == 0) return true;
            if (n > 0) continue;
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
            return false;
        }
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const long long n = from.read(buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0 || !to.write(buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}

std::optional<std::string> HostFileSystem::dos_name(const std::string& host) const
{
    char resolved[PATH_MAX];
    const std::size_t slash = host.rfind('/');
    // The directory is resolved; the last component stays as found, since it may be a link.
    const std::string dir = slash == 0 ? "/" : host.substr(0, slash);
    const std::string last = host.substr(slash + 1);
    if (!::realpath(dir.c_str(), resolved)) return std::nullopt;
    const std::string full = last.empty() ? std::string(resolved) : join(resolved, last);
    const Drive* best = nullptr;
    for (const auto& d : m_drives) {
        if (!d) continue;
        const std::string& root = d->info.root;
        const bool inside = root == "/" || full == root ||
                            (full.size() > root.size() && full.compare(0, root.size(), root) == 0 && full[root.size()] == '/');
        if (inside && (!best || root.size() > best->info.root.size())) best = &*d;
    }
    if (!best) return std::nullopt;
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
    auto regular = [](const std::string& host) {
        struct stat st {};
        return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    if (name.empty()) return std::nullopt;
    if (name.find_first_of("\\/:") != std::string_view::npos) {
        auto path = platform::parse_dos_path(name, m_current);
        if (!path) return std::nullopt;
        auto place = resolve(*path);
        if (!place || !place->exists || !regular(place->host)) return std::nullopt;
        return platform::drive_and_directory(platform::upper_case(path->drive), platform::join_components(place->components));
    }
    std::vector<std::string> dirs;
    if (const Drive* d = drive(m_current)) dirs.push_back(host_of(*d, d->current));
    if (!m_program_dir.empty()) dirs.push_back(m_program_dir);
    dirs.insert(dirs.end(), m_search_path.begin(), m_search_path.end());
    for (const std::string& dir : dirs) {
        auto found = lookup(dir, name);
        if (!found) continue;
        const std::string host = join(dir, *found);
        if (!regular(host)) continue;
        if (auto dos = dos_name(host)) return dos;
    }
    return std::nullopt;
}

std::optional<std::string> HostFileSystem::program_directory()
{
    if (m_program_dir.empty()) return std::nullopt;
    auto name = dos_name(m_program_dir);
    if (!name) return std::nullopt;
    if (name->back() != '\\') *name += '\\';
    return name;
}

mode_t process_umask()
{
    static const mode_t mask = [] {
        // Read from /proc: asking umask() means setting it, which would race with other threads.
        if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                unsigned value = 0;
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    std::fclose(f);
                    return static_cast<mode_t>(value & 0777);
                }
            }
            std::fclose(f);
        }
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

bool is_temporary_name(std::string_view name, std::string_view prefix)
{
    // The prefix and exactly the 12 hexadecimal digits this system puts after it.
    if (name.size() != prefix.size() + 12 || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void remove_stale_temporaries(int dirfd, std::string_view name, std::string_view prefix)
{
    if (!is_temporary_name(name, prefix)) return;
    const std::string entry(name);
    const int fd = ::openat(dirfd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {}, now {};
    // Only our own regular files that no live process holds locked.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirfd, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlinkat(dirfd, entry.c_str(), 0);
    ::close(fd);
}

namespace {

std::string directory_key(const std::string& dir)
{
    std::string key = dir;
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

std::string folded(std::string_view name)
{
    std::string out(name);
    for (char& c : out) c = platform::fold_case(c);
    return out;
}

// The directory part and the name of a host path.
std::pair<std::string, std::string> split_host(const std::string& host)
{
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return {".", host};
    return {slash == 0 ? std::string("/") : host.substr(0, slash), host.substr(slash + 1)};
}

} // namespace

void HostFileSystem::begin_operation() { ++m_operation.depth; }

void HostFileSystem::end_operation()
{
    if (m_operation.depth > 0 && --m_operation.depth == 0) m_operation.directories.clear();
}

HostFileSystem::DirectoryIndex* HostFileSystem::index_of(const std::string& dir) const
{
    const std::string key = directory_key(dir);
    auto it = m_operation.directories.find(key);
    if (it != m_operation.directories.end()) return it->second.get();
    const int dirfd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return nullptr;
    DIR* handle = ::fdopendir(dirfd);
    if (!handle) {
        ::close(dirfd);
        return nullptr;
    }
    auto index = std::make_unique<DirectoryIndex>();
    while (const dirent* e = ::readdir(handle)) {
        const std::string_view name(e->d_name);
        if (platform::is_dot_entry(name)) continue;
        // What a killed copy left behind goes when the next operation reads its directory.
        if (is_temporary_name(name, CopyTempPrefix)) {
            remove_stale_temporaries(::dirfd(handle), name, CopyTempPrefix);
            continue;
        }
        index->by_folded[folded(name)].emplace_back(name);
    }
    ::closedir(handle);
    for (auto& [f, names] : index->by_folded)
        if (names.size() > 1) std::sort(names.begin(), names.end());
    DirectoryIndex* raw = index.get();
    m_operation.directories.emplace(key, std::move(index));
    return raw;
}

std::optional<std::string> HostFileSystem::lookup(const std::string& dir, std::string_view name) const
{
    DirectoryIndex* index = m_operation.depth > 0 ? index_of(dir) : nullptr;
    if (!index) return find_in_host_dir(dir, name);
    std::string wanted(name);
    // The same spelling means the same file for the whole operation.
    if (auto it = index->resolved.find(wanted); it != index->resolved.end() && !index->removed.count(it->second))
        return it->second;
    // A file this operation wrote is found under its exact name only, so another spelling
    // never folds onto it.
    if (index->made.count(wanted)) return wanted;
    auto it = index->by_folded.find(folded(name));
    if (it == index->by_folded.end()) return std::nullopt;
    const std::string* first = nullptr;
    for (const std::string& entry : it->second) {
        if (index->removed.count(entry)) continue;
        if (entry == wanted) {
            first = &entry;
            break;
        }
        if (!first && !index->made.count(entry)) first = &entry;
    }
    if (!first) return std::nullopt;
    index->resolved.emplace(wanted, *first);
    return *first;
}

void HostFileSystem::note_made(const std::string& host)
{
    if (m_operation.depth == 0) return;
    auto [dir, name] = split_host(host);
    auto it = m_operation.directories.find(directory_key(dir));
    if (it == m_operation.directories.end()) return;
    it->second->removed.erase(name);
    it->second->made.insert(name);
}

void HostFileSystem::note_removed(const std::string& host)
{
    if (m_operation.depth == 0) return;
    auto [dir, name] = split_host(host);
    auto it = m_operation.directories.find(directory_key(dir));
    if (it == m_operation.directories.end()) return;
    it->second->made.erase(name);
    it->second->removed.insert(name);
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
            if (!::realpath(join(host, name).c_str(), resolved) || !inside_drive(resolved)) continue;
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
