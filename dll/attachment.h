// What this process holds of BL-DLL: its mapping of the shared items, its endpoint, the
// handlers of its registered windows and its connections. One per process, made on first use.
#pragma once
#include "dll/bl_dll.h"
#include "dll/registry.h"
#include "dll/shared_state.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dll {

using Clock = std::chrono::steady_clock;

// A connection to a peer, kept from one message to the next.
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
    // Variables this process set for itself only, left out of a started program's environment.
    std::vector<std::string> own_variables;
    int pid = ::getpid();
    // Connections to peers, kept from one message to the next; busy while a packet is on
    // its way or its answer awaited.
    std::map<std::string, Connection> outgoing;
    // Connections peers opened to us.
    std::map<int, Incoming> incoming;
    Clock::time_point last_sweep{};

    Attachment();
    // At the end of the process its windows leave the registry and its socket goes.
    ~Attachment();

    // After a fork the child keeps the mapping but not the parent's endpoint, connections
    // or windows.
    void forget_parent();
    void close_all();
    bool open_endpoint();
    void watch(int fd, std::uint32_t events = EPOLLIN, int op = EPOLL_CTL_ADD);
    // Expects lock held.
    void close_incoming(int fd);
    std::optional<Handler> handler_of(std::uint32_t window);

private:
    // Socket files of processes that ended without removing them.
    static void remove_stale_sockets(const std::string& dir);
};

// This process's attachment; in the child of a fork, one that has forgotten the parent's.
Attachment& attachment();

// Only an endpoint in our own private directory is connected to: the registry is shared
// memory, and what it holds is never trusted further than that.
bool trusted_endpoint(const std::string& endpoint);

// The registered window's program, when its endpoint is trusted.
std::optional<Peer> lookup(std::uint32_t window);

// Drops a window whose program has gone; tidying, so it never waits for the lock.
void drop(std::uint32_t window);

// The send time limit, in milliseconds.
int send_timeout_ms();

} // namespace dll
