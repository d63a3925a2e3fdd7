// One D-Bus message: its kind, the header fields that route it, and its body as marshalled
// bytes with their signature; built into bytes for the socket and read back from them.
#pragma once
#include "host/dbus/dbus_marshal.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace host::dbus {

enum class MessageType : std::uint8_t { MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };

// Header flags.
constexpr std::uint8_t NoReplyExpected = 0x1;
constexpr std::uint8_t NoAutoStart = 0x2;

struct Message {
    MessageType type = MessageType::MethodCall;
    std::uint8_t flags = 0;
    std::uint32_t serial = 0;
    std::uint32_t reply_serial = 0;
    std::string path, interface, member, error_name, destination, sender, signature;
    ByteOrder order = ByteOrder::Little;
    std::string body; // marshalled in order, starting at a multiple of 8 in the message

    // A reader of the body, in its byte order.
    Reader reader() const { return Reader(body, order); }
    // The first string of the body (an error's text), or "".
    std::string first_string() const;
    // Sets the body to these strings, signature "s" for each.
    void set_strings(std::initializer_list<std::string_view> strings);
};

Message method_call(std::string_view destination, std::string_view path, std::string_view interface,
                    std::string_view member);
Message method_return(const Message& call);
Message error_reply(const Message& call, std::string_view name, std::string_view text);

// The message's bytes, little-endian; serial must be set. Nothing when a field does not
// satisfy the format (a bad path or signature, a call without member).
std::optional<std::string> encode(const Message& message);

// The largest message taken from a peer; a longer one ends the connection.
constexpr std::size_t MaxMessage = 64u << 20;

// How many bytes the message that starts with these bytes has in all, once its first 16 bytes
// are there: 0 while fewer have arrived, nothing when they cannot start a message.
std::optional<std::size_t> message_length(std::string_view start);

// Reads one whole message; nothing when its bytes are malformed.
std::optional<Message> decode(std::string_view bytes);

} // namespace host::dbus
