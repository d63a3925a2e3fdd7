// A connection to a D-Bus message bus (the session bus of the desktop): the socket, the
// authentication, the unique name the bus gives, method calls that wait for their reply while
// keeping what else arrives, and the incoming calls and signals for the program's event loop.
// It is opened only when a part of the program first needs the desktop's bus, so a program
// that never does pays nothing for it.
#pragma once
#include "host/dbus/dbus_message.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dbus {

// One address of a bus ("unix:path=/run/user/1000/bus"): the socket to connect to.
struct SocketAddress {
    std::string path;
    bool abstract = false; // a Linux abstract socket name, not a file
};

// The unix addresses of a D-Bus address list, in order; other transports are left out.
std::vector<SocketAddress> parse_addresses(std::string_view text);
// The session bus: DBUS_SESSION_BUS_ADDRESS, else the socket "bus" of XDG_RUNTIME_DIR.
std::string session_address();

class Connection {
public:
    // Connects, authenticates and says Hello; nothing, with the problem, when that fails.
    static std::unique_ptr<Connection> open(std::string_view address, std::string& problem);
    static std::unique_ptr<Connection> open_session(std::string& problem) { return open(session_address(), problem); }
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& unique_name() const { return m_unique; }
    int descriptor() const { return m_fd; }
    bool broken() const { return m_fd < 0; }

    // Sends a message (its serial is given here) without waiting; 0 when it cannot be sent.
    std::uint32_t send(Message message);
    // Sends a method call and waits at most timeout_ms for its reply (a return or an error);
    // nothing when none came or the connection broke. Calls and signals that arrive meanwhile
    // are kept for take().
    std::optional<Message> call(Message message, int timeout_ms);
    // Sends a call and, when the bus answers with an error or not at all, gives false.
    bool call_ok(Message message, int timeout_ms);

    // Reads whatever has arrived, without waiting.
    void read_available();
    // Waits at most timeout_ms for something to arrive, then reads it; true when a call or
    // a signal is waiting for take().
    bool wait(int timeout_ms);
    // The next incoming method call or signal, oldest first.
    std::optional<Message> take();
    bool has_incoming() const { return !m_incoming.empty(); }

    // The replies of the program's own calls go to the caller; replies to a message sent
    // with send() are kept until taken here (or until 64 others have come).
    std::optional<Message> take_reply(std::uint32_t serial);

    // The bus's standard calls.
    std::optional<std::string> name_owner(std::string_view name, int timeout_ms);
    bool add_match(std::string_view rule);

private:
    Connection() = default;
    bool write_all(std::string_view bytes, int timeout_ms);
    // Reads from the socket; false when it closed or failed (the connection is then broken).
    bool fill();
    // Moves the whole messages at the front of the buffer to their queues.
    void parse();
    void close_socket();

    int m_fd = -1;
    std::uint32_t m_serial = 0;
    std::string m_unique;
    std::string m_buffer;
    std::deque<Message> m_incoming;
    std::deque<Message> m_replies;
};

// Standard names of the bus itself.
constexpr std::string_view BusName = "org.freedesktop.DBus";
constexpr std::string_view BusPath = "/org/freedesktop/DBus";
constexpr std::string_view BusInterface = "org.freedesktop.DBus";

} // namespace host::dbus
