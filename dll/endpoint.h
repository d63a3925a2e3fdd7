// Messages between Baylark programs: each process that owns a registered window listens on
// one Unix-domain socket in the user's private runtime directory. A sender keeps its
// connection to each peer; a packet travels on it, and a sent one gets one answer back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace bldll {

// A packet on a connection: this header, then text_size bytes of text (the directory an
// exchange hands over; none for other messages).
struct Packet {
    std::uint32_t magic;
    std::uint32_t kind; // PacketSend or PacketPost
    std::uint32_t window;
    std::uint32_t message;
    std::uint32_t wparam;
    std::int32_t lparam;
    std::uint32_t text_size;
};

// The answer to a sent packet: this header, then text_size bytes of text (the directory the
// receiver stored while it handled the packet).
struct Answer {
    std::uint32_t magic;
    std::uint32_t status; // AnswerOk or AnswerNoWindow
    std::int32_t result;
    std::uint32_t text_size;
};

constexpr std::uint32_t PacketMagic = 0x424C4D32; // "BLM2"
constexpr std::uint32_t PacketSend = 1;
constexpr std::uint32_t PacketPost = 2;
constexpr std::uint32_t AnswerOk = 0;
constexpr std::uint32_t AnswerNoWindow = 1;
// The longest text a packet or an answer carries: a host path.
constexpr std::uint32_t MaxText = 4096;

// $XDG_RUNTIME_DIR/baylark[/session], else $XDG_CACHE_HOME/baylark[/session] (~/.cache/...):
// a directory of the user's own, created with mode 0700 and trusted only when it is a real
// directory of this user that no one else may enter.
std::string runtime_directory();
bool prepare_runtime_directory(const std::string& dir);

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
bool write_full(int fd, const void* data, std::size_t n);

// Writes a whole packet without waiting. Full: the peer's buffer holds nothing more and
// nothing was written, so the connection is still good; Broken: it is not.
enum class Write { Done, Full, Broken };
Write write_packet(int fd, const void* data, std::size_t n);

} // namespace bldll
