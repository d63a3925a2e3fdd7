/*
 * Keeps the state through which this process takes part in the window registry, and undoes it at
 * exit or in the child of a fork. Callers reach the single object through attachment(), which
 * first discards what a fork copied from the parent. open_endpoint() then gives the process its
 * listening socket and epoll set, which close_all() tears down. Registry entries are checked
 * against the runtime directory before a peer is handed out.
 */
#include "dll/attachment.h"

#include "dll/endpoint.h"

#include <dirent.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace dll {

Attachment::Attachment()
{
    // A damaged object was replaced by a fresh one: this process's windows go in again
    // under their own handles, so peers that know them still reach them.
    state.on_replaced([this](SharedState&) {
        std::map<std::uint32_t, std::string> own;
        std::string at;
        {
            // Copies are taken so that the mutex is released before state.locked runs; the two
            // locks are not nested here.
            std::lock_guard g(lock);
            own = classes;
            at = endpoint;
        }
        if (own.empty()) return;
        state.locked([&](SharedState& s) {
            for (const auto& [window, class_name] : own) registry_add(s, class_name, pid, at, window);
        });
    });
}

Attachment::~Attachment()
{
    // A forked child that has not been through forget_parent() still holds the parent's pid, and
    // must not remove the parent's windows or socket file.
    if (pid != ::getpid()) return;
    if (!handlers.empty())
        state.locked([&](SharedState& s) {
            for (const auto& [window, handler] : handlers) registry_remove(s, window);
        });
    close_all();
    state.detach();
}

void Attachment::forget_parent()
{
    if (pid == ::getpid()) return;
    state.claim_after_fork();
    endpoint.clear(); // the parent's socket file is not ours to remove
    close_all();
    handlers.clear();
    classes.clear();
    launched.clear();
    pid = ::getpid();
}

void Attachment::close_all()
{
    if (listen_fd >= 0) ::close(listen_fd);
    listen_fd = -1;
    if (event_fd >= 0) ::close(event_fd);
    event_fd = -1;
    if (!endpoint.empty()) ::unlink(endpoint.c_str());
    endpoint.clear();
    for (const auto& [path, c] : outgoing) ::close(c.fd);
    outgoing.clear();
    for (const auto& [fd, in] : incoming) ::close(fd);
    incoming.clear();
}

bool Attachment::open_endpoint()
{
    if (listen_fd >= 0) return true;
    const std::string dir = runtime_directory();
    if (dir.empty() || !prepare_runtime_directory(dir)) return false;
    remove_stale_sockets(dir);
    endpoint = dir + "/" + std::to_string(pid) + ".sock";
    listen_fd = listen_at(endpoint);
    // An empty endpoint keeps close_all() from unlinking a path this process never bound.
    if (listen_fd < 0) {
        endpoint.clear();
        return false;
    }
    event_fd = ::epoll_create1(EPOLL_CLOEXEC);
    watch(listen_fd);
    return true;
}

void Attachment::remove_stale_sockets(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const int owner = endpoint_owner(e->d_name);
        // Signal 0 only tests for existence, and ESRCH alone proves the process gone. "4711.sock"
        // gives owner 4711; other names give 0, which kill() would take as the caller's own
        // process group.
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

void Attachment::watch(int fd, std::uint32_t events, int op)
{
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    if (event_fd >= 0) ::epoll_ctl(event_fd, op, fd, &ev);
}

void Attachment::close_incoming(int fd)
{
    // Removed explicitly because a descriptor duplicated by a fork would keep the socket in the
    // epoll set after close().
    if (event_fd >= 0) ::epoll_ctl(event_fd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    incoming.erase(fd);
}

// Returns a copy, so the handler can run without the mutex held.
std::optional<Handler> Attachment::handler_of(std::uint32_t window)
{
    std::lock_guard g(lock);
    auto it = handlers.find(window);
    if (it == handlers.end()) return std::nullopt;
    return it->second;
}

namespace {

// Set in the child of a fork, so that the check costs no system call on every export.
std::atomic<bool> forked{false};

} // namespace

Attachment& attachment()
{
    static Attachment a;
    static const int registered = ::pthread_atfork(nullptr, nullptr, [] { forked = true; });
    (void)registered;
    // The exchange lets one caller do the reset. It takes the mutex, so callers must not hold it
    // already.
    if (forked.exchange(false)) {
        std::lock_guard g(a.lock);
        a.forget_parent();
    }
    return a;
}

bool trusted_endpoint(const std::string& endpoint)
{
    const std::string dir = runtime_directory();
    // Comparing the slash too rejects a sibling: with dir "/r/baylark", "/r/baylark/42.sock"
    // passes but "/r/baylark2/42.sock" does not.
    if (dir.empty() || endpoint.size() <= dir.size() + 1 || endpoint.compare(0, dir.size() + 1, dir + "/") != 0)
        return false;
    const std::string rest = endpoint.substr(dir.size() + 1);
    return rest.find('/') == std::string::npos && rest.find("..") == std::string::npos;
}

std::optional<Peer> lookup(std::uint32_t window)
{
    std::optional<Peer> peer = registry_lookup(attachment().state.items(), window);
    if (peer && !trusted_endpoint(peer->endpoint)) return std::nullopt;
    return peer;
}

void drop(std::uint32_t window)
{
    attachment().state.try_locked([&](SharedState& s) { registry_remove(s, window); });
}

int send_timeout_ms()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    return a.send_timeout_ms;
}

} // namespace dll
