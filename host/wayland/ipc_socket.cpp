/*
 * Connects to a Unix stream socket and moves bytes over it within a deadline. Each transfer tries
 * the socket without blocking and turns to wait_for() only when it would block, so data already
 * there is taken even after the deadline. send_all() and receive_all() share the loop in
 * transfer(); receive_to_end() has its own, as it cannot know the size beforehand. The descriptor
 * belongs to the caller, who closes it after success and failure alike.
 */
#include "host/wayland/ipc_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host::wayland {
namespace {

bool wait_for(int fd, short events, Deadline deadline)
{
    for (;;) {
        // Worked out anew each turn, so a signal does not lengthen the wait. It is held at 0 or
        // more because poll() takes a negative time as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
        // Also true on a hang-up or an error, which the next send or receive then reports.
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

} // namespace

int connect_socket(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The ending zero has to fit too: Linux has 108 bytes here, so the longest path is 107.
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || (peer.uid != ::getuid() && ::getuid() != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Sends or receives the whole size, waiting for the socket within the time limit.
template <typename Step> bool transfer(int fd, std::size_t size, short events, Deadline deadline, Step step)
{
    while (size > 0) {
        const ssize_t n = step(size);
        if (n > 0) {
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait_for(fd, events, deadline)) return false;
        } else {
            // An end of the connection before the whole size has passed fails like an error does.
            return false;
        }
    }
    return true;
}

} // namespace

bool send_all(int fd, const char* data, std::size_t size, Deadline deadline)
{
    return transfer(fd, size, POLLOUT, deadline, [&](std::size_t left) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
        // program.
        const ssize_t n = ::send(fd, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) data += n;
        return n;
    });
}

bool receive_all(int fd, char* data, std::size_t size, Deadline deadline)
{
    return transfer(fd, size, POLLIN, deadline, [&](std::size_t left) {
        const ssize_t n = ::recv(fd, data, left, MSG_DONTWAIT);
        if (n > 0) data += n;
        return n;
    });
}

std::optional<std::string> receive_to_end(int fd, Deadline deadline, std::size_t limit)
{
    std::string out;
    char buffer[1 << 15];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            // Exactly limit bytes still pass. The check follows the append, so out can run over by
            // at most one buffer, 32768 bytes, before it is dropped.
            if (out.size() > limit) return std::nullopt;
        } else if (n == 0) {
            return out;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            if (!wait_for(fd, POLLIN, deadline)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
}

} // namespace host::wayland
