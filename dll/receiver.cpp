// The receiving side of this process's endpoint: connections peers opened to us, each read
// without blocking, and the whole packets they hold handed to the windows' handlers
// (dispatch_incoming).
#include "dll/attachment.h"
#include "dll/directory_exchange.h"
#include "dll/endpoint.h"
#include "dll/message_protocol.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace dll {

namespace {

// Connections peers may hold open to us; at the limit the one idle longest makes room.
constexpr std::size_t IncomingLimit = 4096;
// Bytes kept from one connection before reading from it pauses until they are handled.
constexpr std::size_t IncomingBufferLimit = 1 << 20;
// How often connections holding part of a packet are looked at.
constexpr auto PartialSweep = std::chrono::milliseconds(50);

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
        if (p.kind == PacketNotice) {
            a.state.look_again();
            ++handled;
            std::lock_guard g(a.lock);
            if (auto it = a.incoming.find(fd); it != a.incoming.end()) {
                it->second.busy = false;
                it->second.last_active = Clock::now();
            }
            continue;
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

} // namespace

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
    // Each turn looks at the object's header (a few loads): one found damaged is replaced, and
    // this program's windows put back, before anything else is handled.
    a.state.items();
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

} // namespace dll
