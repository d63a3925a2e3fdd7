// Windows and messages between Baylark programs: registering this process's windows, the
// list of registered ones, and sending and posting messages to them.
#include "dll/attachment.h"
#include "dll/connection_pool.h"
#include "dll/directory_exchange.h"
#include "dll/endpoint.h"
#include "dll/message_protocol.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace dll {

namespace {

SendResult outcome(SendStatus status, std::int32_t result = 0)
{
    SendResult r;
    r.status = status;
    r.result = result;
    return r;
}

} // namespace

// Returns 0 when the endpoint cannot be opened or the registry gives no handle. The attachment's
// lock is released before the shared state is locked, so the two are not held together here.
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
        // The erase doubles as the ownership test: a second call for the same handle finds nothing
        // and leaves the registry alone.
        if (a.handlers.erase(window) == 0) return; // only our own windows
        a.classes.erase(window);
    }
    // Gone from this process at once; from the registry as soon as the lock can be had.
    if (!a.state.locked([&](SharedState& s) { registry_remove(s, window); })) drop(window);
}

// A window of this process gets its handler called directly, on this thread and without a socket.
// For another process the packet is sent and the loop below waits for the answer, handling
// incoming packets meanwhile, so handlers of this process can run inside this call.
SendResult send_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    // Clears what an earlier exchange brought, so that a send that fails does not leave an old
    // directory looking like its answer.
    set_answered(std::nullopt);
    const std::optional<Peer> peer = lookup(window);
    if (!peer) return outcome(SendStatus::NoWindow);
    Attachment& a = attachment();
    const std::optional<std::string> carried = carried_text(message, wparam, lparam);
    if (peer->pid == a.pid) { // our own window: its handler runs at once
        // The registry may still name this process after the handler is gone, since
        // unregister_window erases the handler first.
        const std::optional<Handler> handler = a.handler_of(window);
        if (!handler) return outcome(SendStatus::NoWindow);
        Exchange ex;
        ex.request = carried;
        const Message m = message_of(window, message, wparam, lparam, carried);
        SendResult r = outcome(SendStatus::Answered, run_handler(*handler, m, ex));
        if (ex.reply) {
            r.text = *ex.reply;
            r.has_text = true;
            set_answered(ex.reply);
        }
        return r;
    }
    const int timeout_ms = send_timeout_ms();
    // The deadline is set before connecting, so time spent in transmit shortens the wait for the
    // answer.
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
            // Without an event descriptor only the answer is waited for.
            if (a.event_fd >= 0) pfd.push_back({a.event_fd, POLLIN, 0});
        }
        const int n = ::poll(pfd.data(), pfd.size(), static_cast<int>(left));
        // The time left is worked out anew on each round, so neither signals nor incoming packets
        // start the wait over.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // The answer is looked at before other traffic. revents is also nonzero on a hang-up or
        // error; the read then fails and the send ends as NoWindow.
        if (pfd[0].revents != 0) {
            const int rest = static_cast<int>(std::max<long long>(1, left));
            Answer answer{};
            // The magic and the size limit are checked before the text buffer is made, so a bad
            // header cannot ask for more than MaxText bytes.
            bool got = read_full(fd, &answer, sizeof answer, rest) && answer.magic == PacketMagic && answer.text_size <= MaxText;
            std::string text(got ? answer.text_size : 0, '\0');
            if (got && answer.text_size > 0) got = read_full(fd, text.data(), text.size(), rest);
            // The connection is kept only if the whole answer was read; leftover bytes would
            // otherwise be taken for the start of the next answer.
            give_back(peer->endpoint, fd, got);
            if (!got) return outcome(SendStatus::NoWindow); // it ended without answering
            // The peer is alive but has no handler for this window, so the registry entry is out
            // of date and goes.
            if (answer.status != AnswerOk) {
                drop(window);
                return outcome(SendStatus::NoWindow);
            }
            SendResult r = outcome(SendStatus::Answered, answer.result);
            if (answer.text_size > 0 || text.size() > 0) {
                r.text = text;
                r.has_text = true;
                set_answered(text);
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

// There is no shortcut for this process's own windows: their packet goes through the endpoint too,
// and the handler runs in a later dispatch_incoming. True means the packet was handed over, not
// that a handler has seen it.
bool post_message(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
{
    const std::optional<Peer> peer = lookup(window);
    if (!peer) return false;
    int fd = -1;
    const std::string packet = packet_bytes(PacketPost, window, message, wparam, lparam, carried_text(message, wparam, lparam));
    const Delivery d = transmit(peer->endpoint, packet, send_timeout_ms(), fd);
    // The receiver writes no answer to a posted packet, so the connection can be reused at once.
    if (d == Delivery::Delivered) give_back(peer->endpoint, fd, true);
    if (d == Delivery::Gone) drop(window);
    return d == Delivery::Delivered;
}

void set_send_timeout(int milliseconds)
{
    Attachment& a = attachment();
    std::lock_guard g(a.lock);
    // Zero and negative values become 1, so -5 gives 1 ms. The same limit decides when the
    // receiving side drops a connection that holds an unfinished packet.
    a.send_timeout_ms = milliseconds < 1 ? 1 : milliseconds;
}

std::vector<WindowInfo> windows()
{
    std::vector<WindowInfo> list;
    StateMap& state = attachment().state;
    for (const Peer& p : registry_list(state.items()))
        if (trusted_endpoint(p.endpoint)) list.push_back({p.handle, p.pid, p.class_name});
    // Dead entries are cleared in passing, and only if the lock can be had by trying; the list was
    // already read without it, so a busy lock costs the caller nothing but the cleanup.
    if (registry_has_dead(state.items())) state.try_locked([](SharedState& s) { registry_drop_dead(s); });
    return list;
}

} // namespace dll
