// The ten exports of BL-DLL and the message and registry calls of its C++ part, over this
// process's attachment to the shared items.
#include "dll/bl_dll.h"
#include "platform/bl_dll_strings.h"
#include "dll/endpoint.h"
#include "dll/launcher.h"
#include "dll/shared_state.h"

#include <dirent.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <poll.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <cstdio>
#include <cstring>
#include <optional>
#include <map>
#include <mutex>

namespace bldll {

int send_timeout_ms();

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* MainWindowClass = "Peanuts24";
constexpr const char* MainProgramFile = "NEWLARK.EXE";
constexpr std::size_t ParameterLimit = 255;
constexpr std::size_t LaunchesKept = 64;
// Connections peers may hold open to us; at the limit the one idle longest makes room.
constexpr std::size_t IncomingLimit = 4096;
// Bytes kept from one connection before reading from it pauses until they are handled.
constexpr std::size_t IncomingBufferLimit = 1 << 20;
// How often connections holding part of a packet are looked at.
constexpr auto PartialSweep = std::chrono::milliseconds(50);

struct Connection {
    int fd = -1;
    bool busy = false;
};

// A connection a peer opened to us: what it sent that is not handled yet.
struct Incoming {
    std::string data;
    Clock::time_point partial_since{}; // when data began to hold part of a packet
    Clock::time_point last_active{};
    bool busy = false;    // one of its packets is being handled further up
    bool ended = false;   // the peer hung up; closed once no packet of it is handled
    bool paused = false;  // not read from until its buffer is handled
};

// The exchange a handler is answering on this thread: the directory the request carried and
// the one the handler stores with DIRDLLCOPY, which travels back in the answer.
struct Exchange {
    std::optional<std::string> request;
    std::optional<std::string> reply;
};
thread_local Exchange* t_exchange = nullptr;
// The directory the last answered exchange of this thread brought back: the next
// DIRDLLCOPY read on this thread gives it, whatever other exchanges stored meanwhile.
thread_local std::optional<std::string> t_answered;
// The whole text this thread last stored with DIRDLLCOPY: a directory handed over with 905.
thread_local std::optional<std::string> t_stored;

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
    std::map<std::uint32_t, std::string> classes; // of the registered windows
    int send_timeout_ms = 2000;
    Notice notice;
    std::vector<Launch> launched;
    int pid = ::getpid();
    // Connections to peers, kept from one message to the next; busy while a packet is on
    // its way or its answer awaited.
    std::map<std::string, Connection> outgoing;
    // Connections peers opened to us.
    std::map<int, Incoming> incoming;
    Clock::time_point last_sweep{};

    Attachment()
    {
        // A damaged object was replaced by a fresh one: this process's windows go in again
        // under their own handles, so peers that know them still reach them.
        state.on_replaced([this](SharedState&) {
            std::map<std::uint32_t, std::string> own;
            std::string at;
            {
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

    // At the end of the process its windows leave the registry and its socket goes.
    ~Attachment()
    {
        if (pid != ::getpid()) return;
        if (!handlers.empty())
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
        classes.clear();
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
        for (const auto& [fd, in] : incoming) ::close(fd);
        incoming.clear();
    }

    bool open_endpoint()
    {
        if (listen_fd >= 0) return true;
        const std::string dir = runtime_directory();
        if (dir.empty() || !prepare_runtime_directory(dir)) return false;
        remove_stale_sockets(dir);
        endpoint = dir + "/" + std::to_string(pid) + ".sock";
        listen_fd = listen_at(endpoint);
        if (listen_fd < 0) {
            endpoint.clear();
            return false;
        }
        event_fd = ::epoll_create1(EPOLL_CLOEXEC);
        watch(listen_fd);
        return true;
    }

    // Socket files of processes that ended without removing them.
    static void remove_stale_sockets(const std::string& dir)
    {
        DIR* d = ::opendir(dir.c_str());
        if (!d) return;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
            const std::string digits = name.substr(0, name.size() - 5);
            if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
            const int owner = std::stoi(digits);
            if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(d), name.c_str(), 0);
        }
        ::closedir(d);
    }

    void watch(int fd, std::uint32_t events = EPOLLIN, int op = EPOLL_CTL_ADD)
    {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = fd;
        if (event_fd >= 0) ::epoll_ctl(event_fd, op, fd, &ev);
    }

    // Expects lock held.
    void close_incoming(int fd)
    {
        if (event_fd >= 0) ::epoll_ctl(event_fd, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        incoming.erase(fd);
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

// Only an endpoint in our own private directory is connected to: the registry is shared
// memory, and what it holds is never trusted further than that.
bool trusted_endpoint(const std::string& endpoint)
{
    const std::string dir = runtime_directory();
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

// Drops a window whose program has gone; tidying, so it never waits for the lock.
void drop(std::uint32_t window)
{
    attachment().state.try_locked([&](SharedState& s) { registry_remove(s, window); });
}

SendResult outcome(SendStatus status, std::int32_t result = 0)
{
    SendResult r;
    r.status = status;
    r.result = result;
    return r;
}

Message message_of(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam,
                   const std::optional<std::string>& text)
{
    Message m;
    m.window = window;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    if (text) m.text = *text;
    return m;
}

// Runs a window's handler for a message, with the directory the message carries; the
// directory the handler stores travels back in the answer.
std::int32_t run_handler(const Handler& handler, const Message& m, Exchange& ex)
{
    Exchange* outer = t_exchange;
    t_exchange = &ex;
    const std::int32_t result = handler(m);
    t_exchange = outer;
    return result;
}

// Writes all of an answer without waiting: the peer waits for it with nothing else unread,
// so it always fits; one that does not fit comes from a peer that stopped reading its
// answers, whose connection then goes rather than delay everyone else.
bool write_answer(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        return false;
    }
    return true;
}

std::string answer_bytes(std::uint32_t status, std::int32_t result, const std::optional<std::string>& text)
{
    const std::string body = text ? text->substr(0, MaxText) : std::string();
    Answer answer{PacketMagic, status, result, static_cast<std::uint32_t>(text ? body.size() : 0)};
    std::string bytes(reinterpret_cast<const char*>(&answer), sizeof answer);
    return bytes + body;
}

// Whether data starts with a whole packet: 1 yes, 0 not yet, -1 it can never be one.
int whole_packet(const std::string& data)
{
    if (data.size() < sizeof(Packet)) return 0;
    Packet p{};
    std::memcpy(&p, data.data(), sizeof p);
    if (p.magic != PacketMagic || (p.kind != PacketSend && p.kind != PacketPost) || p.text_size > MaxText) return -1;
    return data.size() >= sizeof p + p.text_size ? 1 : 0;
}

// Handles the whole packets a connection holds, one after the other, unless one of its
// packets is being handled further up already. Returns how many were handled.
int serve_connection(int fd)
{
    Attachment& a = attachment();
    int handled = 0;
    for (;;) {
        Packet p{};
        std::optional<std::string> text;
        {
            std::lock_guard g(a.lock);
            auto it = a.incoming.find(fd);
            if (it == a.incoming.end()) return handled;
            Incoming& in = it->second;
            if (in.busy) return handled;
            const int whole = whole_packet(in.data);
            if (whole < 0) { // not our protocol: the connection goes
                a.close_incoming(fd);
                return handled;
            }
            if (whole == 0) {
                if (in.ended) a.close_incoming(fd);
                else if (in.paused) {
                    in.paused = false;
                    a.watch(fd, EPOLLIN, EPOLL_CTL_MOD);
                }
                return handled;
            }
            std::memcpy(&p, in.data.data(), sizeof p);
            if (p.text_size > 0) text = in.data.substr(sizeof p, p.text_size);
            in.data.erase(0, sizeof p + p.text_size);
            in.partial_since = in.data.empty() ? Clock::time_point{} : Clock::now();
            in.busy = true;
        }
        const std::optional<Handler> handler = a.handler_of(p.window);
        const Message m = message_of(p.window, p.message, p.wparam, p.lparam, text);
        Exchange ex;
        ex.request = text;
        bool ok = true;
        if (p.kind == PacketPost) {
            if (handler) run_handler(*handler, m, ex);
        } else {
            std::int32_t result = 0;
            if (handler) result = run_handler(*handler, m, ex);
            ok = write_answer(fd, answer_bytes(handler ? AnswerOk : AnswerNoWindow, result, ex.reply));
        }
        ++handled;
        std::lock_guard g(a.lock);
        auto it = a.incoming.find(fd);
        if (it == a.incoming.end()) return handled;
        it->second.busy = false;
        it->second.last_active = Clock::now();
        if (!ok) {
            a.close_incoming(fd);
            return handled;
        }
    }
}

// Reads what a connection a peer opened has sent, without waiting.
void read_connection(int fd)
{
    Attachment& a = attachment();
    char chunk[16384];
    std::lock_guard g(a.lock);
    auto it = a.incoming.find(fd);
    if (it == a.incoming.end()) return;
    Incoming& in = it->second;
    for (;;) {
        if (in.data.size() >= IncomingBufferLimit) {
            // Enough waits to be handled: the peer waits until it is.
            in.paused = true;
            a.watch(fd, 0, EPOLL_CTL_MOD);
            break;
        }
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            if (in.data.empty()) in.partial_since = Clock::now();
            in.data.append(chunk, static_cast<std::size_t>(got));
            in.last_active = Clock::now();
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The peer hung up (or the connection broke): what it sent before is still handled.
        in.ended = true;
        a.watch(fd, 0, EPOLL_CTL_MOD);
        if (!in.busy && whole_packet(in.data) <= 0) a.close_incoming(fd);
        break;
    }
}

// Expects lock held: closes the connection idle longest to make room for a new one.
bool make_room(Attachment& a)
{
    int oldest = -1;
    Clock::time_point when = Clock::time_point::max();
    for (const auto& [fd, in] : a.incoming)
        if (!in.busy && in.last_active < when) {
            when = in.last_active;
            oldest = fd;
        }
    if (oldest < 0) return false;
    a.close_incoming(oldest);
    return true;
}

// Takes every connection waiting at the listening socket.
std::vector<int> accept_waiting(int listen_fd)
{
    Attachment& a = attachment();
    std::vector<int> fresh;
    for (;;) {
        const int fd = accept_same_user(listen_fd);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                std::lock_guard g(a.lock);
                if (make_room(a)) continue;
            }
            break;
        }
        std::lock_guard g(a.lock);
        if (a.incoming.size() >= IncomingLimit) make_room(a);
        Incoming in;
        in.last_active = Clock::now();
        a.incoming[fd] = std::move(in);
        a.watch(fd);
        fresh.push_back(fd);
    }
    return fresh;
}

// A connection that holds part of a packet for longer than the send limit is dropped: its
// peer sends too slowly or has stopped.
void drop_stale_partials()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    const auto now = Clock::now();
    if (now - a.last_sweep < PartialSweep) return;
    a.last_sweep = now;
    const auto limit = std::chrono::milliseconds(a.send_timeout_ms);
    std::vector<int> stale;
    for (const auto& [fd, in] : a.incoming)
        if (!in.busy && !in.data.empty() && now - in.partial_since > limit && whole_packet(in.data) == 0) stale.push_back(fd);
    for (int fd : stale) a.close_incoming(fd);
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

std::string packet_bytes(std::uint32_t kind, std::uint32_t window, std::uint32_t message, std::uint32_t wparam,
                         std::int32_t lparam, const std::optional<std::string>& text)
{
    const std::string body = text ? text->substr(0, MaxText) : std::string();
    const Packet p{PacketMagic, kind, window, message, wparam, lparam, static_cast<std::uint32_t>(body.size())};
    std::string bytes(reinterpret_cast<const char*>(&p), sizeof p);
    return bytes + body;
}

// Hands a packet to the peer's endpoint; on Delivered, fd is the connection to give back.
Delivery transmit(const std::string& endpoint, const std::string& packet, int timeout_ms, int& fd)
{
    for (;;) {
        bool reused = false;
        const Delivery d = take_connection(endpoint, timeout_ms, fd, reused);
        if (d != Delivery::Delivered) return d;
        const Write w = write_packet(fd, packet.data(), packet.size());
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

// The directory a message hands over: with the directory exchange's "take this directory"
// (905, lParam not 0), the one this thread stored last, whole.
std::optional<std::string> carried_text(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    if (message == WmSyscommand && wparam == 905 && lparam != 0) return t_stored;
    return std::nullopt;
}

} // namespace

int send_timeout_ms()
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    return a.send_timeout_ms;
}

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
        a.classes[window] = std::string(class_name);
    }
    return window;
}

void unregister_window(std::uint32_t window)
{
    Attachment& a = attachment();
    {
        std::lock_guard g(a.lock);
        if (a.handlers.erase(window) == 0) return; // only our own windows
        a.classes.erase(window);
    }
    // Gone from this process at once; from the registry as soon as the lock can be had.
    if (!a.state.locked([&](SharedState& s) { registry_remove(s, window); })) drop(window);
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
    int ep = -1, listen_fd = -1;
    {
        std::lock_guard g(a.lock);
        if (a.listen_fd < 0) return 0;
        ep = a.event_fd;
        listen_fd = a.listen_fd;
    }
    epoll_event events[64];
    int n = ::epoll_wait(ep, events, 64, timeout_ms);
    if (n < 0) n = 0;
    std::vector<int> ready;
    for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == listen_fd) {
            for (int fresh : accept_waiting(listen_fd)) {
                read_connection(fresh);
                ready.push_back(fresh);
            }
        } else {
            read_connection(fd);
            ready.push_back(fd);
        }
    }
    int handled = 0;
    for (int fd : ready) handled += serve_connection(fd);
    drop_stale_partials();
    return handled;
}

SendResult send_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    t_answered.reset();
    const std::optional<Peer> peer = lookup(window);
    if (!peer) return outcome(SendStatus::NoWindow);
    Attachment& a = attachment();
    const std::optional<std::string> carried = carried_text(message, wparam, lparam);
    if (peer->pid == a.pid) { // our own window: its handler runs at once
        const std::optional<Handler> handler = a.handler_of(window);
        if (!handler) return outcome(SendStatus::NoWindow);
        Exchange ex;
        ex.request = carried;
        const Message m = message_of(window, message, wparam, lparam, carried);
        SendResult r = outcome(SendStatus::Answered, run_handler(*handler, m, ex));
        if (ex.reply) {
            r.text = *ex.reply;
            r.has_text = true;
            t_answered = ex.reply;
        }
        return r;
    }
    const int timeout_ms = send_timeout_ms();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int fd = -1;
    switch (transmit(peer->endpoint, packet_bytes(PacketSend, window, message, wparam, lparam, carried), timeout_ms, fd)) {
    case Delivery::Gone:
        drop(window);
        return outcome(SendStatus::NoWindow);
    case Delivery::Refused: return outcome(SendStatus::Refused);
    case Delivery::TimedOut: return outcome(SendStatus::TimedOut);
    case Delivery::Delivered: break;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        // The answer, or a packet from another program meanwhile.
        std::vector<pollfd> pfd = {{fd, POLLIN, 0}};
        {
            std::lock_guard g(a.lock);
            if (a.event_fd >= 0) pfd.push_back({a.event_fd, POLLIN, 0});
        }
        const int n = ::poll(pfd.data(), pfd.size(), static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (pfd[0].revents != 0) {
            const int rest = static_cast<int>(std::max<long long>(1, left));
            Answer answer{};
            bool got = read_full(fd, &answer, sizeof answer, rest) && answer.magic == PacketMagic && answer.text_size <= MaxText;
            std::string text(got ? answer.text_size : 0, '\0');
            if (got && answer.text_size > 0) got = read_full(fd, text.data(), text.size(), rest);
            give_back(peer->endpoint, fd, got);
            if (!got) return outcome(SendStatus::NoWindow); // it ended without answering
            if (answer.status != AnswerOk) {
                drop(window);
                return outcome(SendStatus::NoWindow);
            }
            SendResult r = outcome(SendStatus::Answered, answer.result);
            if (answer.text_size > 0 || text.size() > 0) {
                r.text = text;
                r.has_text = true;
                t_answered = text;
            }
            return r;
        }
        // Another program sends to us meanwhile: answer it, so neither side waits for the other.
        dispatch_incoming(0);
    }
    // A late answer must not be taken for the answer to the next message: the connection goes.
    give_back(peer->endpoint, fd, false);
    return outcome(SendStatus::TimedOut);
}

bool post_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    const std::optional<Peer> peer = lookup(window);
    if (!peer) return false;
    int fd = -1;
    const std::string packet = packet_bytes(PacketPost, window, message, wparam, lparam, carried_text(message, wparam, lparam));
    const Delivery d = transmit(peer->endpoint, packet, send_timeout_ms(), fd);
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
    StateMap& state = attachment().state;
    for (const Peer& p : registry_list(state.items()))
        if (trusted_endpoint(p.endpoint)) list.push_back({p.handle, p.pid, p.class_name});
    if (registry_has_dead(state.items())) state.try_locked([](SharedState& s) { registry_drop_dead(s); });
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

std::string shared_memory_name()
{
    const std::string name = attachment().state.object_name();
    return name.empty() ? state_name() : name;
}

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
    const std::string name = a.state.object_name();
    if (!name.empty()) ::shm_unlink(name.c_str());
    ::shm_unlink(state_name().c_str());
    const std::string dir = runtime_directory();
    ::unlink(state_record_path().c_str());
    ::unlink((dir + "/state.lock").c_str());
    ::rmdir(dir.c_str());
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
    // Read without the lock: a stopped writer delays no one's search. An entry that points
    // outside our own directory is not a window of ours.
    return registry_find(attachment().state.items(), MainWindowClass, skip,
                         [](const Peer& p) { return trusted_endpoint(p.endpoint); });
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
    if (direction != 0) {
        if (size == 0) return;
        // Inside the handling of an exchange: the directory it carries; right after an
        // answered exchange: the directory its answer brought; otherwise the shared buffer.
        std::string text;
        if (t_exchange && t_exchange->request) text = *t_exchange->request;
        else if (t_answered) text = *t_answered;
        else text = buffer_read(attachment().state.items());
        t_answered.reset();
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return;
    }
    // The whole text travels with the exchange being answered (or the next one this thread
    // starts); the shared buffer keeps its first 255 characters, as it always did.
    const std::string whole(buffer, ::strnlen(buffer, MaxText + 1));
    t_answered.reset();
    t_stored = whole;
    if (t_exchange) t_exchange->reply = whole;
    attachment().state.locked([&](SharedState& s) { buffer_write(s, std::string_view(whole).substr(0, BufferSize - 1)); });
}

std::int16_t INSTALLRECORD(std::uint16_t, std::uint32_t window)
{
    attachment().state.items().notify_window.store(window);
    return 1;
}

std::int32_t DARECORDHOOK(std::int16_t code, std::uint16_t, const BLEVENTMSG* event)
{
    if (code != 0) return 0;
    SharedState& s = attachment().state.items();
    s.idle_counter.store(0);
    const std::uint32_t flag = s.notify_flag.load();
    const std::uint32_t window = s.notify_window.load();
    if ((flag & 0xFFFF) != 0 && window != 0)
        post_message(window, WmUser, event && event->message == WmMouseMove ? 1 : 0, 0);
    return 0; // no other hook in the chain
}

std::uint32_t QUERYACTIVITY(std::uint16_t operation, std::uint32_t value)
{
    SharedState& s = attachment().state.items();
    if (operation != 0) return s.idle_counter.fetch_add(value);
    s.notify_flag.store(value & 0xFFFF);
    return 0;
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
    SharedState& s = attachment().state.items();
    if (set != 0) s.memory_mode.store(value);
    return static_cast<std::uint16_t>(s.memory_mode.load());
}

} // extern "C"
