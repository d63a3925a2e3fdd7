#include "host/dbus/dbus_connection.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace host::dbus {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int ConnectMs = 3000;     // connecting, authenticating and saying Hello
constexpr std::size_t KeptReplies = 64;
constexpr std::size_t KeptIncoming = 4096; // beyond, the oldest are dropped: a flood cannot fill memory
constexpr std::size_t MaxAuthLine = 512;

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of an address key, with its %XX escapes undone; nothing when one is broken.
std::optional<std::string> unescape(std::string_view v)
{
    std::string out;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (v[k] != '%') {
            out.push_back(v[k]);
            continue;
        }
        if (k + 2 >= v.size()) return std::nullopt;
        const int hi = hex_digit(v[k + 1]), lo = hex_digit(v[k + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        k += 2;
    }
    return out;
}

int remaining_ms(Clock::time_point deadline)
{
    // Rounded up, so that a wait lasts at least until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for the descriptor to be ready for events; false on timeout or failure.
bool wait_for(int fd, short events, int timeout_ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

int connect_socket(const SocketAddress& a)
{
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // A file name needs its NUL, an abstract name its leading NUL: one byte either way.
    if (a.path.empty() || a.path.size() > sizeof sa.sun_path - 1) return -1;
    socklen_t length = 0;
    if (a.abstract) {
        sa.sun_path[0] = '\0';
        std::memcpy(sa.sun_path + 1, a.path.data(), a.path.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + a.path.size());
    } else {
        std::memcpy(sa.sun_path, a.path.data(), a.path.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + a.path.size() + 1);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), length);
    while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(fd);
        return -1;
    }
    // From here on nothing blocks: every wait is a poll with a deadline.
    const int fl = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    return fd;
}

} // namespace

std::vector<SocketAddress> parse_addresses(std::string_view text)
{
    std::vector<SocketAddress> out;
    while (!text.empty()) {
        const std::size_t semi = text.find(';');
        std::string_view one = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
        if (one.substr(0, 5) != "unix:") continue;
        one.remove_prefix(5);
        SocketAddress a;
        bool have = false, bad = false;
        while (!one.empty()) {
            const std::size_t comma = one.find(',');
            const std::string_view pair = one.substr(0, comma);
            one = comma == std::string_view::npos ? std::string_view{} : one.substr(comma + 1);
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                bad = true;
                break;
            }
            const std::string_view key = pair.substr(0, eq);
            const auto value = unescape(pair.substr(eq + 1));
            if (!value) {
                bad = true;
                break;
            }
            if (key == "path" || key == "abstract") {
                if (have) bad = true; // only one of them
                a.path = *value;
                a.abstract = key == "abstract";
                have = true;
            }
        }
        if (have && !bad) out.push_back(std::move(a));
    }
    return out;
}

std::string session_address()
{
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    // The bus of a systemd user session, when the runtime directory holds one.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::string path = std::string(run) + "/bus";
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + path;
    }
    return {};
}

std::unique_ptr<Connection> Connection::open(std::string_view address, std::string& problem)
{
    const std::vector<SocketAddress> addresses = parse_addresses(address);
    if (addresses.empty()) {
        problem = "no session bus address";
        return nullptr;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(ConnectMs);
    std::unique_ptr<Connection> c(new Connection());
    for (const SocketAddress& a : addresses) {
        c->m_fd = connect_socket(a);
        if (c->m_fd >= 0) break;
    }
    if (c->m_fd < 0) {
        problem = "cannot connect to the session bus";
        return nullptr;
    }
    // EXTERNAL authentication: the bus knows the peer's user from the socket itself.
    char uid[16];
    std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(::getuid()));
    std::string hex;
    for (const char* p = uid; *p; ++p) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(*p));
        hex += two;
    }
    const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
    if (!c->write_all(auth, remaining_ms(deadline))) {
        problem = "the session bus did not take the authentication";
        return nullptr;
    }
    std::string line;
    while (line.find("\r\n") == std::string::npos) {
        if (line.size() > MaxAuthLine || !wait_for(c->m_fd, POLLIN, remaining_ms(deadline))) {
            problem = "the session bus did not answer the authentication";
            return nullptr;
        }
        char buf[256];
        const ssize_t n = ::read(c->m_fd, buf, sizeof buf);
        if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
            problem = "the session bus closed the connection";
            return nullptr;
        }
        if (n > 0) line.append(buf, static_cast<std::size_t>(n));
    }
    if (line.compare(0, 3, "OK ") != 0) {
        problem = "the session bus refused the authentication";
        return nullptr;
    }
    // Whatever came after the line is the start of the message stream (nothing, normally).
    c->m_buffer = line.substr(line.find("\r\n") + 2);
    if (!c->write_all("BEGIN\r\n", remaining_ms(deadline))) {
        problem = "the session bus closed the connection";
        return nullptr;
    }
    const auto hello = c->call(method_call(BusName, BusPath, BusInterface, "Hello"), remaining_ms(deadline));
    if (!hello || hello->type != MessageType::MethodReturn || hello->signature != "s") {
        problem = "the session bus did not answer Hello";
        return nullptr;
    }
    c->m_unique = hello->first_string();
    return c;
}

Connection::~Connection() { close_socket(); }

void Connection::close_socket()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool Connection::write_all(std::string_view bytes, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!bytes.empty() && m_fd >= 0) {
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The bus reads slowly: while waiting, what it sends is taken in, so that
            // neither side blocks the other.
            pollfd p{m_fd, POLLOUT | POLLIN, 0};
            const int left = remaining_ms(deadline);
            if (left == 0 || ::poll(&p, 1, left) <= 0) break;
            if (p.revents & POLLIN) fill();
            continue;
        }
        break;
    }
    if (!bytes.empty()) close_socket();
    return bytes.empty();
}

bool Connection::fill()
{
    if (m_fd < 0) return false;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            m_buffer.append(buf, static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < sizeof buf) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        close_socket(); // closed by the bus, or failed
        break;
    }
    parse();
    return m_fd >= 0;
}

void Connection::parse()
{
    std::size_t at = 0;
    while (m_fd >= 0) {
        const std::string_view rest = std::string_view(m_buffer).substr(at);
        const auto length = message_length(rest);
        if (!length) {
            close_socket(); // the stream cannot be read on
            break;
        }
        if (*length == 0 || rest.size() < *length) break;
        auto m = decode(rest.substr(0, *length));
        at += *length;
        if (!m) {
            close_socket();
            break;
        }
        if (m->type == MessageType::MethodReturn || m->type == MessageType::Error) {
            m_replies.push_back(std::move(*m));
            if (m_replies.size() > KeptReplies) m_replies.pop_front();
        } else {
            m_incoming.push_back(std::move(*m));
            if (m_incoming.size() > KeptIncoming) m_incoming.pop_front();
        }
    }
    m_buffer.erase(0, at);
}

std::uint32_t Connection::send(Message message)
{
    if (m_fd < 0) return 0;
    message.serial = ++m_serial;
    if (m_serial == 0xFFFFFFFFu) m_serial = 0;
    const auto bytes = encode(message);
    if (!bytes || !write_all(*bytes, ConnectMs)) return 0;
    return message.serial;
}

std::optional<Message> Connection::take_reply(std::uint32_t serial)
{
    for (auto it = m_replies.begin(); it != m_replies.end(); ++it)
        if (it->reply_serial == serial) {
            Message m = std::move(*it);
            m_replies.erase(it);
            return m;
        }
    return std::nullopt;
}

std::optional<Message> Connection::call(Message message, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::uint32_t serial = send(std::move(message));
    if (serial == 0) return std::nullopt;
    for (;;) {
        if (auto r = take_reply(serial)) return r;
        if (m_fd < 0) return std::nullopt;
        const int left = remaining_ms(deadline);
        if (left == 0 || !wait_for(m_fd, POLLIN, left)) {
            fill();
            return take_reply(serial);
        }
        fill();
    }
}

bool Connection::call_ok(Message message, int timeout_ms)
{
    const auto r = call(std::move(message), timeout_ms);
    return r && r->type == MessageType::MethodReturn;
}

void Connection::read_available() { fill(); }

bool Connection::wait(int timeout_ms)
{
    fill();
    if (!m_incoming.empty() || m_fd < 0) return !m_incoming.empty();
    if (wait_for(m_fd, POLLIN, timeout_ms)) fill();
    return !m_incoming.empty();
}

std::optional<Message> Connection::take()
{
    if (m_incoming.empty()) return std::nullopt;
    Message m = std::move(m_incoming.front());
    m_incoming.pop_front();
    return m;
}

std::optional<std::string> Connection::name_owner(std::string_view name, int timeout_ms)
{
    Message m = method_call(BusName, BusPath, BusInterface, "GetNameOwner");
    m.signature = "s";
    Writer w;
    w.string(name);
    m.body = w.take();
    const auto r = call(std::move(m), timeout_ms);
    if (!r || r->type != MessageType::MethodReturn || r->signature != "s") return std::nullopt;
    return r->first_string();
}

bool Connection::add_match(std::string_view rule)
{
    Message m = method_call(BusName, BusPath, BusInterface, "AddMatch");
    m.signature = "s";
    Writer w;
    w.string(rule);
    m.body = w.take();
    return call_ok(std::move(m), ConnectMs);
}

} // namespace host::dbus
