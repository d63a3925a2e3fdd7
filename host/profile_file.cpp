#include "host/profile_file.h"

#include "host/host_file_system.h"
#include "host/host_names.h"
#include "host/xdg_directories.h"
#include "platform/ini_text.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <random>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace host {
namespace {

// A writer that holds the lock longer than this is taken as hung: the write is given up.
constexpr auto LockWait = std::chrono::seconds(5);

// The profile's text; only a regular file is read, and a named pipe never blocks the open.
std::string read_all(const std::string& path)
{
    return read_and_close(open_regular_file(path));
}

void make_parent_dirs(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

std::string parent_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The system's own text for the failure just met.
std::string system_reason() { return std::strerror(errno); }

// Whether a link may be followed where it lies: in a directory others may write, only a link
// of this user's or of the directory's owner is, as the kernel's protected_symlinks rule has
// it. A link someone else planted there would lead the write into a file of their choosing.
bool link_trusted(const std::string& link, const struct stat& link_st)
{
    struct stat dir{};
    if (::stat(parent_of(link).c_str(), &dir) != 0) return false;
    if ((dir.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return link_st.st_uid == ::geteuid() || link_st.st_uid == dir.st_uid;
}

// The file a write replaces: a profile that is a symbolic link keeps the link, and the
// file it points to is the one rewritten, or made when the link dangles. Nothing, with the
// reason in problem, for a link that loops (or a chain too long to follow) and for one that
// is not to be trusted: neither is followed nor replaced.
std::optional<std::string> write_target(const std::string& path, std::string& problem)
{
    constexpr int MaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat st{};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                problem = system_reason();
                return std::nullopt;
            }
            // Missing: the file is made here; its directory is resolved where it exists.
            char resolved[PATH_MAX];
            if (::realpath(parent_of(current).c_str(), resolved)) {
                const std::string dir = resolved;
                return (dir == "/" ? dir : dir + "/") + current.substr(current.rfind('/') + 1);
            }
            return current;
        }
        if (!S_ISLNK(st.st_mode)) {
            char resolved[PATH_MAX];
            return ::realpath(current.c_str(), resolved) ? std::string(resolved) : current;
        }
        if (!link_trusted(current, st)) {
            problem = current + " is a link of another user in a directory others may write";
            return std::nullopt;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) {
            problem = system_reason();
            return std::nullopt;
        }
        const std::string next(target, static_cast<std::size_t>(n));
        current = next[0] == '/' ? next : parent_of(current) + "/" + next;
    }
    errno = ELOOP;
    problem = system_reason();
    return std::nullopt;
}

// Only a regular file, or a name not there yet, is ever replaced: a named pipe, a socket or
// a device in the profile's place is left as it is. The reason when it is not.
std::optional<std::string> not_replaceable(const std::string& target)
{
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? std::nullopt : std::optional(system_reason());
    if (S_ISREG(st.st_mode)) return std::nullopt;
    return target + " is not a regular file";
}

// The temporary files a write makes beside the profile: hidden, named after it, so that a
// later write can tell its own leftovers (from a killed write) from anything of the user's.
std::string temp_prefix(const std::string& target)
{
    return "." + target.substr(target.rfind('/') + 1) + ".bl-tmp-";
}

// Removes what killed writes left beside the profile; a write in progress holds its file locked.
void remove_leftovers(const std::string& target)
{
    const std::string prefix = temp_prefix(target);
    const int dirfd = ::open(parent_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return;
    if (DIR* dir = ::fdopendir(dirfd)) {
        while (const dirent* e = ::readdir(dir)) remove_stale_temporaries(::dirfd(dir), e->d_name, prefix);
        ::closedir(dir);
    } else {
        ::close(dirfd);
    }
}

// A profile the user may not write, or one marked read-only (no write permission bit at
// all, which counts even for a user who could override it).
bool read_only(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return false; // not there yet: it will be made
    return ::access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool own_regular_file(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); }

// Serialises read-modify-write of the profile between processes: the profile itself is
// replaced at every write, so the lock lives in a file beside it. That file is never opened
// through a link and must be a regular file of this user's: a lock someone else planted (a
// link to another place, a device, a file of theirs) is refused, not used.
class WriteLock {
public:
    explicit WriteLock(const std::string& target) : m_path(target + ".lock")
    {
        struct stat st{};
        if (::lstat(m_path.c_str(), &st) == 0 && !own_regular_file(st)) {
            m_problem = "its lock " + m_path + " is not a file of this user's";
            return;
        }
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_problem = "its lock " + m_path + ": " + system_reason();
            return;
        }
        if (::fstat(m_fd, &st) != 0 || !own_regular_file(st)) {
            release("its lock " + m_path + " is not a file of this user's");
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                release("its lock " + m_path + ": " + system_reason());
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                release("another program has held its lock " + m_path + " for more than 5 seconds");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~WriteLock()
    {
        if (m_fd >= 0) ::close(m_fd); // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return m_fd >= 0; }
    // Why the lock is not held.
    const std::string& problem() const { return m_problem; }

private:
    void release(std::string problem)
    {
        ::close(m_fd);
        m_fd = -1;
        m_problem = std::move(problem);
    }

    std::string m_path;
    std::string m_problem;
    int m_fd = -1;
};

bool write_all(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Drawn afresh for each name: names are made only a few times a write, and nothing is kept
// between writes.
std::string random_suffix()
{
    std::random_device random;
    const unsigned long long bits = (static_cast<unsigned long long>(random()) << 32) ^ random();
    char text[16];
    std::snprintf(text, sizeof text, "%012llx", bits & 0xFFFFFFFFFFFFull);
    return text;
}

// The new text is written to an anonymous file (O_TMPFILE) that gets a hidden name only for the
// moment of the rename over the profile, so a killed write leaves nothing, or at most a
// leftover that the next write removes. The reason when it fails.
std::optional<std::string> write_atomically(const std::string& path, const std::string& text)
{
    const std::string dir = parent_of(path);
    const std::string prefix = dir + "/" + temp_prefix(path);
    struct stat st{};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    std::string temp;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool anonymous = fd >= 0;
    if (!anonymous) {
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            temp = prefix + random_suffix();
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) return system_reason();
        }
        if (fd < 0) return system_reason();
    }
    ::flock(fd, LOCK_EX | LOCK_NB); // held while in use: never taken for a leftover
    ::fchmod(fd, mode);
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    if (ok && anonymous) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        ok = false;
        for (int attempt = 0; attempt < 16 && !ok; ++attempt) {
            temp = prefix + random_suffix();
            ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!ok && errno != EEXIST) break;
        }
    }
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    const std::string reason = ok ? std::string() : system_reason();
    if (!ok && !temp.empty()) ::unlink(temp.c_str());
    ::close(fd);
    if (!ok) return reason;
    // The rename itself is made durable too, so a crash cannot bring back the old file.
    if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return std::nullopt;
}

// A write that failed where the user would not see it: the script's "iniwrite" gives 0 either
// way, so the program says on its standard error which profile was not written and why.
void report_not_written(const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "%s: the profile %s was not written: %s\n", program_invocation_short_name, path.c_str(),
                 problem.c_str());
}

void report_not_read(const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "%s: the profile %s was not read: %s\n", program_invocation_short_name, path.c_str(),
                 problem.c_str());
}

} // namespace

const std::string& ProfileFile::text()
{
    Version now;
    struct stat st{};
    if (::stat(m_path.c_str(), &st) == 0) {
        now = Version{true, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                      static_cast<unsigned long long>(st.st_size),
                      static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }
    if (!m_cached || !(now == m_version)) {
        m_text.clear();
        // Read through the same links a write would follow, and through no other: a profile
        // link someone else planted in a shared directory would give their drives, devices
        // and association commands.
        std::string problem;
        const std::optional<std::string> target = now.exists ? write_target(m_path, problem) : std::nullopt;
        if (target) m_text = read_all(*target);
        else if (!problem.empty()) report_not_read(m_path, problem);
        m_version = now;
        m_cached = true;
    }
    return m_text;
}

std::string ProfileFile::get_string(std::string_view section, std::string_view key, std::string_view fallback)
{
    return platform::ini_get(text(), section, key).value_or(std::string(fallback));
}

bool ProfileFile::write_string(std::string_view section, std::string_view key, std::string_view value)
{
    // An entry that would break into other lines is not written at all; nor is a profile the
    // user made read-only. Both are ordinary outcomes that the system reports as 0 alone.
    if (!platform::ini_entry_fits(section, key, value)) return false;
    if (read_only(m_path)) return false;
    make_parent_dirs(m_path);
    std::string problem;
    const std::optional<std::string> target = write_target(m_path, problem);
    if (!target) {
        report_not_written(m_path, problem);
        return false;
    }
    make_parent_dirs(*target);
    const WriteLock lock(*target);
    if (!lock.held()) {
        report_not_written(m_path, lock.problem());
        return false;
    }
    remove_leftovers(*target);
    std::optional<std::string> failed = not_replaceable(*target);
    if (!failed) failed = write_atomically(*target, platform::ini_set(read_all(*target), section, key, value));
    if (failed) report_not_written(m_path, *failed);
    return !failed;
}

std::string default_profile_path()
{
    if (const char* p = std::getenv("BAYLARK_WININI"); p && *p) return p;
    // A relative $XDG_CONFIG_HOME is ignored; without any home the profile is looked for
    // below the current directory, as before.
    const std::string config = config_home();
    return (config.empty() ? std::string("./.config") : config) + "/baylark/win.ini";
}

} // namespace host
