// The ten exports of BL-DLL and the message and registry calls of its C++ part, over this
// process's attachment to the shared items.
#include "dll/bl_dll.h"
#include "dll/dll_strings.h"
#include "dll/endpoint.h"
#include "dll/launcher.h"
#include "dll/shared_state.h"

#include <sys/epoll.h>
#include <sys/mman.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace bldll {
namespace {

constexpr const char* MainWindowClass = "Peanuts24";
constexpr const char* MainProgramFile = "NEWLARK.EXE";
constexpr std::size_t ParameterLimit = 255;
constexpr int AnswerReadMs = 200;
constexpr std::size_t LaunchesKept = 64;

struct Connection {
    int fd = -1;
    bool busy = false;
};

// What this process holds of BL-DLL: its mapping of the shared items, its endpoint and the
// handlers of its registered windows. One per process, made on first use.
class Attachment {
public:
    StateMap state;
    std::mutex lock; // guards the members below
    int listen_fd = -1;
    int event_fd = -1; // an epoll set of the listening socket and the incoming connections
    std::string endpoint;
    std::map<std::uint32_t, Handler> handlers;
    int send_timeout_ms = 2000;
    Notice notice;
    std::vector<Launch> launched;
    int pid = ::getpid();
    // Connections to peers, kept from one message to the next; busy while a packet is on
    // its way or its answer awaited.
    std::map<std::string, Connection> outgoing;
    // Connections peers opened to us; busy while one of their packets is being handled.
    std::map<int, bool> incoming;

    // At the end of the process its windows leave the registry and its socket goes.
    ~Attachment()
    {
        if (pid != ::getpid()) return;
        state.locked([&](SharedState& s) {
            for (const auto& [window, handler] : handlers) registry_remove(s, window);
        });
        close_all();
    }

    // After a fork the child keeps the mapping but not the parent's endpoint, connections
    // or windows.
    void forget_parent()
    {
        if (pid == ::getpid()) return;
        endpoint.clear(); // the parent's socket file is not ours to remove
        close_all();
        handlers.clear();
        launched.clear();
        pid = ::getpid();
    }

    void close_all()
    {
        if (listen_fd >= 0) ::close(listen_fd);
        listen_fd = -1;
        if (event_fd >= 0) ::close(event_fd);
        event_fd = -1;
        if (!endpoint.empty()) ::unlink(endpoint.c_str());
        endpoint.clear();
        for (const auto& [path, c] : outgoing) ::close(c.fd);
        outgoing.clear();
        for (const auto& [fd, busy] : incoming) ::close(fd);
        incoming.clear();
    }

    bool open_endpoint()
    {
        if (listen_fd >= 0) return true;
        const std::string dir = runtime_directory();
        if (!prepare_runtime_directory(dir)) return false;
        endpoint = dir + "/" + std::to_string(pid) + ".sock";
        listen_fd = listen_at(endpoint);
        if (listen_fd < 0) return false;
        event_fd = ::epoll_create1(EPOLL_CLOEXEC);
        watch(listen_fd);
        return true;
    }

    void watch(int fd)
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (event_fd >= 0) ::epoll_ctl(event_fd, EPOLL_CTL_ADD, fd, &ev);
    }

    std::optional<Handler> handler_of(std::uint32_t window)
    {
        std::lock_guard g(lock);
        auto it = handlers.find(window);
        if (it == handlers.end()) return std::nullopt;
        return it->second;
    }
};

// Set in the child of a fork, so that the check costs no system call on every export.
std::atomic<bool> forked{false};

Attachment& attachment()
{
    static Attachment a;
    static const int registered = ::pthread_atfork(nullptr, nullptr, [] { forked = true; });
    (void)registered;
    if (forked.exchange(false)) {
        std::lock_guard g(a.lock);
        a.forget_parent();
    }
    return a;
}

std::optional<Peer> lookup(std::uint32_t window)
{
    std::optional<Peer> peer;
    attachment().state.locked([&](SharedState& s) { peer = registry_lookup(s, window); });
    return peer;
}

void drop(std::uint32_t window)
{
    attachment().state.locked([&](SharedState& s) { registry_remove(s, window); });
}

// Handles one packet waiting on a connection a peer opened; false when the connection
// ended (it is closed then).
bool serve_packet(int fd)
{
    Attachment& a = attachment();
    Packet p{};
    bool ok = read_full(fd, &p, sizeof p, AnswerReadMs) && p.magic == PacketMagic;
    if (ok) {
        const std::optional<Handler> handler = a.handler_of(p.window);
        const Message m{p.window, p.message, p.wparam, p.lparam};
        if (p.kind == PacketPost) {
            if (handler) (*handler)(m);
        } else {
            Answer answer{PacketMagic, handler ? AnswerOk : AnswerNoWindow, 0};
            if (handler) answer.result = (*handler)(m);
            ok = write_full(fd, &answer, sizeof answer);
        }
    }
    std::lock_guard g(a.lock);
    if (!ok) {
        a.incoming.erase(fd);
        ::close(fd);
        return false;
    }
    if (auto it = a.incoming.find(fd); it != a.incoming.end()) it->second = false;
    return true;
}

// Marks an incoming connection busy; false when it is gone or busy already (a handler
// further up is still working on its packet).
bool claim_incoming(int fd)
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    auto it = a.incoming.find(fd);
    if (it == a.incoming.end() || it->second) return false;
    it->second = true;
    return true;
}

constexpr std::size_t IncomingLimit = 128;

// Takes the connections waiting at the listening socket and serves their first packets.
int accept_waiting(int listen_fd)
{
    Attachment& a = attachment();
    int handled = 0;
    for (int fd; (fd = accept_same_user(listen_fd)) >= 0;) {
        {
            std::lock_guard g(a.lock);
            if (a.incoming.size() >= IncomingLimit) {
                ::close(fd);
                continue;
            }
            a.incoming[fd] = true;
            a.watch(fd);
        }
        if (serve_packet(fd)) ++handled;
    }
    return handled;
}

// Closes kept connections whose peers have ended (they hang up, or say something
// unasked), so that programs that come and go leave no open connections behind.
void sweep_ended_connections()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    std::vector<pollfd> fds;
    for (const auto& [path, c] : a.outgoing)
        if (!c.busy) fds.push_back({c.fd, POLLIN, 0});
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return;
    for (const pollfd& p : fds) {
        if (p.revents == 0) continue;
        std::erase_if(a.outgoing, [&](const auto& entry) { return entry.second.fd == p.fd; });
        ::close(p.fd);
    }
}

// A connection to the endpoint for one packet: the kept one when it is free, else a new
// one (kept when none is). reused: it carried packets before, so it may have gone stale.
Delivery take_connection(const std::string& endpoint, int timeout_ms, int& fd, bool& reused)
{
    Attachment& a = attachment();
    {
        std::lock_guard g(a.lock);
        auto it = a.outgoing.find(endpoint);
        if (it != a.outgoing.end() && !it->second.busy) {
            it->second.busy = true;
            fd = it->second.fd;
            reused = true;
            return Delivery::Delivered;
        }
    }
    reused = false;
    sweep_ended_connections();
    const Delivery d = open_connection(endpoint, timeout_ms, fd);
    if (d == Delivery::Delivered) {
        std::lock_guard g(a.lock);
        a.outgoing.try_emplace(endpoint, Connection{fd, true});
    }
    return d;
}

// Gives the connection back: kept for the next packet, or closed (its state is unknown).
void give_back(const std::string& endpoint, int fd, bool keep)
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    auto it = a.outgoing.find(endpoint);
    const bool kept = it != a.outgoing.end() && it->second.fd == fd;
    if (kept && keep) {
        it->second.busy = false;
        return;
    }
    if (kept) a.outgoing.erase(it);
    ::close(fd);
}

// Hands a packet to the peer's endpoint; on Delivered, fd is the connection to give back.
Delivery transmit(const std::string& endpoint, const Packet& packet, int timeout_ms, int& fd)
{
    for (;;) {
        bool reused = false;
        const Delivery d = take_connection(endpoint, timeout_ms, fd, reused);
        if (d != Delivery::Delivered) return d;
        const Write w = write_packet(fd, &packet, sizeof packet);
        if (w == Write::Done) return Delivery::Delivered;
        // A peer that does not take its messages: nothing more fits until it does.
        if (w == Write::Full) {
            give_back(endpoint, fd, true);
            return Delivery::TimedOut;
        }
        give_back(endpoint, fd, false);
        // A kept connection whose peer has gone or restarted: once more on a new one. A new
        // one that breaks at once was turned away by a live peer, which stays registered.
        if (!reused) return Delivery::Refused;
    }
}

int send_timeout()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    return a.send_timeout_ms;
}

void show_notice(std::string_view text, std::string_view caption)
{
    Notice notice;
    {
        Attachment& a = attachment();
        std::lock_guard g(a.lock);
        notice = a.notice;
    }
    if (notice) notice(text, caption);
    else std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
}

} // namespace

std::uint32_t register_window(std::string_view class_name, Handler handler)
{
    Attachment& a = attachment();
    std::string endpoint;
    {
        std::lock_guard g(a.lock);
        if (!a.open_endpoint()) return 0;
        endpoint = a.endpoint;
    }
    std::uint32_t window = 0;
    a.state.locked([&](SharedState& s) { window = registry_add(s, class_name, a.pid, endpoint); });
    if (window != 0) {
        std::lock_guard g(a.lock);
        a.handlers[window] = std::move(handler);
    }
    return window;
}

void unregister_window(std::uint32_t window)
{
    Attachment& a = attachment();
    {
        std::lock_guard g(a.lock);
        if (a.handlers.erase(window) == 0) return; // only our own windows
    }
    drop(window);
}

int event_descriptor()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    return a.event_fd;
}

int dispatch_incoming(int timeout_ms)
{
    Attachment& a = attachment();
    std::vector<pollfd> fds;
    {
        std::lock_guard g(a.lock);
        if (a.listen_fd < 0) return 0;
        fds.push_back({a.listen_fd, POLLIN, 0});
        for (const auto& [fd, busy] : a.incoming)
            if (!busy) fds.push_back({fd, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return 0;
    int handled = 0;
    for (std::size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents != 0 && claim_incoming(fds[i].fd) && serve_packet(fds[i].fd)) ++handled;
    if (fds[0].revents != 0) handled += accept_waiting(fds[0].fd);
    return handled;
}

SendResult send_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    const std::optional<Peer> peer = lookup(window);
    if (!peer) return {SendStatus::NoWindow, 0};
    Attachment& a = attachment();
    if (peer->pid == a.pid) { // our own window: its handler runs at once
        const std::optional<Handler> handler = a.handler_of(window);
        if (!handler) return {SendStatus::NoWindow, 0};
        return {SendStatus::Answered, (*handler)(Message{window, message, wparam, lparam})};
    }
    const int timeout_ms = send_timeout();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int fd = -1;
    const Packet p{PacketMagic, PacketSend, window, message, wparam, lparam};
    switch (transmit(peer->endpoint, p, timeout_ms, fd)) {
    case Delivery::Gone:
        drop(window);
        return {SendStatus::NoWindow, 0};
    case Delivery::Refused: return {SendStatus::Refused, 0};
    case Delivery::TimedOut: return {SendStatus::TimedOut, 0};
    case Delivery::Delivered: break;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        // The answer, or a packet from another program meanwhile (on a new connection or a
        // kept one).
        std::vector<pollfd> pfd = {{fd, POLLIN, 0}};
        {
            std::lock_guard g(a.lock);
            if (a.listen_fd >= 0) pfd.push_back({a.listen_fd, POLLIN, 0});
            for (const auto& [in_fd, busy] : a.incoming)
                if (!busy) pfd.push_back({in_fd, POLLIN, 0});
        }
        const int n = ::poll(pfd.data(), pfd.size(), static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (pfd[0].revents != 0) {
            Answer answer{};
            const bool got = read_full(fd, &answer, sizeof answer, AnswerReadMs) && answer.magic == PacketMagic;
            give_back(peer->endpoint, fd, got);
            if (!got) return {SendStatus::NoWindow, 0}; // it ended without answering
            if (answer.status != AnswerOk) {
                drop(window);
                return {SendStatus::NoWindow, 0};
            }
            return {SendStatus::Answered, answer.result};
        }
        // Another program sends to us meanwhile: answer it, so neither side waits for the other.
        dispatch_incoming(0);
    }
    // A late answer must not be taken for the answer to the next message: the connection goes.
    give_back(peer->endpoint, fd, false);
    return {SendStatus::TimedOut, 0};
}

bool post_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    const std::optional<Peer> peer = lookup(window);
    if (!peer) return false;
    int fd = -1;
    const Packet p{PacketMagic, PacketPost, window, message, wparam, lparam};
    const Delivery d = transmit(peer->endpoint, p, send_timeout(), fd);
    if (d == Delivery::Delivered) give_back(peer->endpoint, fd, true);
    if (d == Delivery::Gone) drop(window);
    return d == Delivery::Delivered;
}

void set_send_timeout(int milliseconds)
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    a.send_timeout_ms = milliseconds < 1 ? 1 : milliseconds;
}

std::vector<WindowInfo> windows()
{
    std::vector<WindowInfo> list;
    attachment().state.locked([&](SharedState& s) {
        for (const Peer& p : registry_list(s)) list.push_back({p.handle, p.pid, p.class_name});
    });
    return list;
}

void set_notice(Notice notice)
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    a.notice = std::move(notice);
}

std::vector<Launch> launches()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    return a.launched;
}

int run_program(std::uint16_t show, std::string_view program, std::string_view parameters, std::string_view given_name,
                const StartPlace& place)
{
    // A NUL inside a name would end it early on the host and name another file.
    const bool whole = program.find('\0') == std::string_view::npos;
    const std::string path = whole ? search_program(program, place.working_directory) : std::string();
    if (path.empty()) {
        show_notice(msg::ExecutableNotFound, given_name);
        return 0;
    }
    if (parameters.size() > ParameterLimit || parameters.find('\0') != std::string_view::npos) return 0;
    std::vector<std::string> command = command_for(path, parameters);
    if (place.argument) // the parameter words are the last ones (a batch file has /bin/sh before it)
        for (std::size_t i = command.size() - parameter_arguments(parameters).size(); i < command.size(); ++i)
            command[i] = place.argument(command[i]);
    const int pid = spawn(command, place.working_directory);
    if (pid > 0) {
        Attachment& a = attachment();
        std::lock_guard g(a.lock);
        if (a.launched.size() >= LaunchesKept) a.launched.erase(a.launched.begin());
        a.launched.push_back({pid, show, path, {command.begin() + 1, command.end()}});
    }
    return 1; // the start was attempted; its own failure is not reported
}

std::string find_program(std::string_view name) { return search_program(name); }

std::vector<std::string> split_parameters(std::string_view parameters) { return parameter_arguments(parameters); }

std::string shared_memory_name() { return state_name(); }

std::string socket_directory() { return runtime_directory(); }

void remove_session()
{
    Attachment& a = attachment();
    std::vector<std::uint32_t> own;
    {
        std::lock_guard g(a.lock);
        for (const auto& [window, handler] : a.handlers) own.push_back(window);
    }
    for (std::uint32_t w : own) unregister_window(w);
    {
        std::lock_guard g(a.lock);
        a.close_all();
    }
    ::shm_unlink(state_name().c_str());
    ::rmdir(runtime_directory().c_str());
}

void with_state_locked(const std::function<void()>& fn)
{
    attachment().state.locked([&](SharedState&) { fn(); });
}

} // namespace bldll

using namespace bldll;

extern "C" {

std::uint32_t FINDBAYLARKWINDOW(std::uint32_t skip)
{
    std::uint32_t found = 0;
    attachment().state.locked([&](SharedState& s) { found = registry_find(s, MainWindowClass, skip); });
    return found;
}

std::int16_t DODARUNRUN(std::uint16_t show, const char* program, const char* parameters, std::uint16_t)
{
    if (!program) program = "";
    if (!parameters) parameters = "";
    return static_cast<std::int16_t>(run_program(show, program, parameters, program));
}

void BRINGWINFORTH(std::uint32_t window)
{
    // Until the desktop is reachable, only Baylark's own windows: the program restores and
    // raises the window it is asked to.
    post_message(window, WmSyscommand, ScRestore, 0);
}

std::int16_t IGNITEBAYLARK(const char* parameters) { return DODARUNRUN(1, MainProgramFile, parameters, 0); }

void DIRDLLCOPY(char* buffer, std::uint16_t direction, std::uint16_t size)
{
    if (!buffer) return;
    attachment().state.locked([&](SharedState& s) {
        if (direction != 0) {
            if (size == 0) return;
            const std::size_t n = ::strnlen(s.buffer, std::min<std::size_t>(size - 1, BufferSize - 1));
            std::memcpy(buffer, s.buffer, n);
            buffer[n] = '\0';
        } else {
            const std::size_t n = ::strnlen(buffer, BufferSize - 1);
            std::memcpy(s.buffer, buffer, n);
            s.buffer[n] = '\0';
        }
    });
}

std::int16_t INSTALLRECORD(std::uint16_t, std::uint32_t window)
{
    attachment().state.locked([&](SharedState& s) { s.notify_window = window; });
    return 1;
}

std::int32_t DARECORDHOOK(std::int16_t code, std::uint16_t, const BLEVENTMSG* event)
{
    if (code != 0) return 0;
    std::uint16_t flag = 0;
    std::uint32_t window = 0;
    attachment().state.locked([&](SharedState& s) {
        s.idle_counter = 0;
        flag = s.notify_flag;
        window = s.notify_window;
    });
    if (flag != 0 && window != 0)
        post_message(window, WmUser, event && event->message == WmMouseMove ? 1 : 0, 0);
    return 0; // no other hook in the chain
}

std::uint32_t QUERYACTIVITY(std::uint16_t operation, std::uint32_t value)
{
    std::uint32_t result = 0;
    attachment().state.locked([&](SharedState& s) {
        if (operation != 0) {
            result = s.idle_counter;
            s.idle_counter += value;
        } else {
            s.notify_flag = static_cast<std::uint16_t>(value & 0xFFFF);
        }
    });
    return result;
}

std::uint16_t MYINT86X(std::uint16_t interrupt, std::uint16_t ax)
{
    switch (interrupt) {
    case 0x2F: return static_cast<std::uint16_t>(ax & 0xFF00); // multiplex: no enhanced-mode service, AL 00h
    case 0x67: return 0;                                       // no expanded-memory manager
    default: return 0x1234;
    }
}

std::uint16_t WIN3MODE(std::uint16_t set, std::uint16_t value)
{
    std::uint16_t mode = 0;
    attachment().state.locked([&](SharedState& s) {
        if (set != 0) s.memory_mode = value;
        mode = s.memory_mode;
    });
    return mode;
}

} // extern "C"
