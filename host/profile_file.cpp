#include "host/profile_file.h"

#include "host/host_file_system.h"
#include "host/host_names.h"
#include "platform/ini_text.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// The file a write replaces: a profile that is a symbolic link keeps the link, and the
// file it points to is the one rewritten, or made when the link dangles. Nothing for a link
// that loops (or a chain too long to follow): it is neither followed nor replaced.
std::optional<std::string> write_target(const std::string& path)
{
    constexpr int MaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat st{};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return std::nullopt;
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
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) return std::nullopt;
        const std::string next(target, static_cast<std::size_t>(n));
        current = next[0] == '/' ? next : parent_of(current) + "/" + next;
    }
    return std::nullopt;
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

// Serialises read-modify-write of the profile between processes: the profile itself is
// replaced at every write, so the lock lives in a file beside it.
class WriteLock {
public:
    explicit WriteLock(const std::string& target)
    {
        m_fd = ::open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                ::close(m_fd);
                m_fd = -1;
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

private:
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
// leftover that the next write removes.
bool write_atomically(const std::string& path, const std::string& text)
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
            if (fd < 0 && errno != EEXIST) return false;
        }
        if (fd < 0) return false;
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
    if (!ok && !temp.empty()) ::unlink(temp.c_str());
    ::close(fd);
    if (!ok) return false;
    // The rename itself is made durable too, so a crash cannot bring back the old file.
    if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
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
        m_text = now.exists ? read_all(m_path) : std::string();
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
    // An entry that would break into other lines is not written at all.
    if (!platform::ini_entry_fits(section, key, value)) return false;
    if (read_only(m_path)) return false;
    make_parent_dirs(m_path);
    const std::optional<std::string> target = write_target(m_path);
    if (!target) return false; // a looping link is neither followed nor replaced
    make_parent_dirs(*target);
    const WriteLock lock(*target);
    if (!lock.held()) return false;
    remove_leftovers(*target);
    return write_atomically(*target, platform::ini_set(read_all(*target), section, key, value));
}

std::string default_profile_path()
{
    if (const char* p = std::getenv("BAYLARK_WININI"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/baylark/win.ini";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/baylark/win.ini";
}

} // namespace host
