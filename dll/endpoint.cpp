#include "dll/endpoint.h"

#include "dll/state_record.h"

#include <cerrno>
#include <cstdio>
#include <pwd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace dll {
namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

bool owned_private_dir(const std::string& dir)
{
    struct stat st{};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool make_private_dir(const std::string& dir)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return owned_private_dir(dir);
}

bool peer_is_same_user(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

bool address_of(const std::string& path, sockaddr_un& addr)
{
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

namespace {

// The user's home directory: $HOME when it is absolute, else the password database's.
std::string home_directory()
{
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

// Creates the missing levels of a directory the user names for us (the cache directory).
void make_parents(const std::string& dir)
{
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        ::mkdir(dir.substr(0, slash).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
}

// The level above our own part of the runtime directory: $XDG_RUNTIME_DIR, else the cache
// directory, never a shared place such as /tmp where another user could make the name first.
std::string runtime_base(bool& cache)
{
    cache = false;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/') return x;
    cache = true;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c == '/') return c;
    if (std::string home = home_directory(); !home.empty()) return home + "/.cache";
    return {};
}

} // namespace

std::string runtime_directory()
{
    bool cache = false;
    const std::string base = runtime_base(cache);
    if (base.empty()) return {};
    std::string dir = base + "/baylark";
    if (std::string s = session_suffix(); !s.empty()) dir += "/" + s;
    return dir;
}

bool prepare_runtime_directory(const std::string& dir)
{
    bool cache = false;
    const std::string base = runtime_base(cache);
    if (base.empty() || dir.size() <= base.size() || dir.compare(0, base.size(), base) != 0) return false;
    if (cache) make_parents(base);
    // Each level of our own part of the path is created private to the user.
    for (std::size_t slash = dir.find('/', base.size() + 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        if (!make_private_dir(dir.substr(0, slash))) return false;
    return make_private_dir(dir);
}

int endpoint_owner(std::string_view file_name)
{
    constexpr std::string_view Suffix = ".sock";
    if (file_name.size() <= Suffix.size() || file_name.size() > 9 + Suffix.size() || !file_name.ends_with(Suffix))
        return 0;
    const std::string_view digits = file_name.substr(0, file_name.size() - Suffix.size());
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    int pid = 0;
    for (char c : digits) pid = pid * 10 + (c - '0');
    return pid;
}

int listen_backlog()
{
    // listen() takes the system's limit for anything larger; read it to say so plainly.
    int limit = SOMAXCONN;
    if (std::FILE* f = std::fopen("/proc/sys/net/core/somaxconn", "re")) {
        int v = 0;
        if (std::fscanf(f, "%d", &v) == 1 && v > limit) limit = v;
        std::fclose(f);
    }
    return limit;
}

int listen_at(const std::string& path)
{
    sockaddr_un addr{};
    if (!address_of(path, addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, listen_backlog()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int accept_same_user(int listen_fd)
{
    for (;;) {
        const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return errno == EINTR ? accept_same_user(listen_fd) : -1;
        if (peer_is_same_user(fd)) return fd;
        ::close(fd); // a peer of another user is refused
    }
}

bool read_full(int fd, void* data, std::size_t n, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t got = ::recv(fd, p, n, MSG_DONTWAIT);
        if (got > 0) {
            p += got;
            n -= static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd pfd{fd, POLLIN, 0};
        const int left = ms_left(deadline);
        if (left == 0 || ::poll(&pfd, 1, left) <= 0) return false;
    }
    return true;
}

Write write_packet(int fd, const void* data, std::size_t n)
{
    ssize_t put;
    do {
        put = ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (put < 0 && errno == EINTR);
    if (put == static_cast<ssize_t>(n)) return Write::Done;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Write::Full;
    // A part of a packet leaves the stream out of step: the connection cannot be used again.
    return Write::Broken;
}

Delivery open_connection(const std::string& endpoint, int timeout_ms, int& fd)
{
    fd = -1;
    sockaddr_un addr{};
    if (!address_of(endpoint, addr)) return Delivery::Gone;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return Delivery::Refused;
    // A full backlog means a peer that does not take its messages: retry until the deadline.
    while (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            const bool gone = errno == ECONNREFUSED || errno == ENOENT;
            ::close(s);
            return gone ? Delivery::Gone : Delivery::Refused;
        }
        if (ms_left(deadline) == 0) {
            ::close(s);
            return Delivery::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!peer_is_same_user(s)) {
        ::close(s);
        return Delivery::Refused;
    }
    fd = s;
    return Delivery::Delivered;
}

} // namespace dll
