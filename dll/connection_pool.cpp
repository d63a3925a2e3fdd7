#include "dll/connection_pool.h"

#include "dll/attachment.h"

#include <poll.h>

#include <vector>

namespace dll {

namespace {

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

} // namespace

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

} // namespace dll
