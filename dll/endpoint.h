// The sockets between Baylark programs: each process that owns a registered window listens on
// one Unix-domain socket in the user's private runtime directory; connecting to a peer,
// accepting one, and whole reads and writes on a connection.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace dll {

// $XDG_RUNTIME_DIR/baylark[/session], else $XDG_CACHE_HOME/baylark[/session] (~/.cache/...):
// a directory of the user's own, created with mode 0700 and trusted only when it is a real
// directory of this user that no one else may enter.
std::string runtime_directory();
bool prepare_runtime_directory(const std::string& dir);

// The process an endpoint's file name in that directory (PID.sock) belongs to; 0 for any
// other name.
int endpoint_owner(std::string_view file_name);

// A listening socket at path (an old socket file there is replaced), with the system's
// largest backlog; -1 on failure.
int listen_at(const std::string& path);
int listen_backlog();

// An accepted connection from a process of this user, or -1 (nothing waiting, or refused).
int accept_same_user(int listen_fd);

enum class Delivery { Delivered, Refused, TimedOut, Gone };

// Connects to a peer's endpoint and checks that a process of this user listens there.
// Gone: nothing listens there (its program has ended).
Delivery open_connection(const std::string& endpoint, int timeout_ms, int& fd);

// Reads exactly n bytes before the deadline (milliseconds from now).
bool read_full(int fd, void* data, std::size_t n, int timeout_ms);

// Writes a whole packet without waiting. Full: the peer's buffer holds nothing more and
// nothing was written, so the connection is still good; Broken: it is not.
enum class Write { Done, Full, Broken };
Write write_packet(int fd, const void* data, std::size_t n);

} // namespace dll
