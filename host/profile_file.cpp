#include "host/profile_file.h"

#include "platform/ini_text.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

std::string read_all(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    return text.str();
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
// file it points to is the one rewritten.
std::string write_target(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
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

bool write_atomically(const std::string& path, const std::string& text)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st{};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is made durable too, so a crash cannot bring back the old file.
    if (const int dir = ::open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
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
    const std::string target = write_target(m_path);
    const WriteLock lock(target);
    if (!lock.held()) return false;
    return write_atomically(target, platform::ini_set(read_all(target), section, key, value));
}

std::string default_profile_path()
{
    if (const char* p = std::getenv("BAYLARK_WININI"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/baylark/win.ini";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/baylark/win.ini";
}

} // namespace host
