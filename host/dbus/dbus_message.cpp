/*
 * Builds messages, encodes them to bytes and decodes bytes back, refusing those whose parts do not
 * agree. The builders fill in a Message without its serial, which must be set before encode(). On
 * the way in, message_length() tells from the first 16 bytes how long the whole message is, and
 * decode() expects exactly that many. decode() then reads the header fields, copies the body and
 * walks it against its signature. Both directions apply the same test for required fields.
 */
#include "host/dbus/dbus_message.h"

namespace host::dbus {
namespace {

// The code byte that opens each header field; the value follows as a variant.
enum Field : std::uint8_t {
    Path = 1,
    Interface = 2,
    Member = 3,
    ErrorName = 4,
    ReplySerial = 5,
    Destination = 6,
    Sender = 7,
    Signature = 8,
    UnixFds = 9
};

constexpr std::uint8_t ProtocolVersion = 1;
constexpr std::size_t FixedHeader = 16; // endianness, type, flags, version, body length, serial, field array length

void string_field(Writer& w, Field code, std::string_view type, std::string_view value)
{
    // An empty value means the field is absent, so it is left out of the header.
    if (value.empty()) return;
    // Each field is a structure and starts at a multiple of 8. Member "Hi" takes 1 byte of code, 3
    // of signature, 4 of length and 3 of text, 11 in all, so the next field begins 16 bytes after
    // this one.
    w.begin_struct();
    w.byte(code);
    w.variant(type);
    // A signature has a one-byte length and a string a four-byte one, so the value must be written
    // as its type says.
    if (type == "g") w.signature(value);
    else w.string(value);
}

std::uint32_t read32(std::string_view b, std::size_t at, ByteOrder order)
{
    // The caller must make sure that b holds four bytes from at on.
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + k]));
        v |= order == ByteOrder::Little ? byte << (8 * k) : byte << (8 * (3 - k));
    }
    return v;
}

// Rounds up to a multiple of 8: 29 gives 36 with the low three bits cleared, 32, and 32 stays 32.
std::size_t padded8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// The header fields each kind of message must have.
bool has_required_fields(const Message& m)
{
    switch (m.type) {
    // A missing path is refused too, since valid_object_path fails on empty text. The interface
    // may be missing in a call but not in a signal.
    case MessageType::MethodCall: return !m.member.empty() && valid_object_path(m.path);
    case MessageType::Signal: return !m.member.empty() && !m.interface.empty() && valid_object_path(m.path);
    case MessageType::Error: return !m.error_name.empty() && m.reply_serial != 0;
    case MessageType::MethodReturn: return m.reply_serial != 0;
    }
    return false;
}

} // namespace

std::string Message::first_string() const
{
    // The body is read as a string just when the signature says it starts with one; other bytes
    // would be taken for a length.
    if (signature.empty() || signature[0] != 's') return {};
    Reader r = reader();
    return std::string(r.string());
}

void Message::set_strings(std::initializer_list<std::string_view> strings)
{
    Writer w; // the bytes are little-endian, as encode() writes them
    order = ByteOrder::Little;
    signature.clear();
    for (std::string_view s : strings) {
        w.string(s);
        // One 's' for each string, so three strings give "sss" and the signature stays in step
        // with the body.
        signature += 's';
    }
    body = w.take();
}

Message method_call(std::string_view destination, std::string_view path, std::string_view interface,
                    std::string_view member)
{
    Message m;
    m.type = MessageType::MethodCall;
    m.destination = destination;
    m.path = path;
    m.interface = interface;
    m.member = member;
    return m;
}

Message method_return(const Message& call)
{
    Message m;
    m.type = MessageType::MethodReturn;
    m.flags = NoReplyExpected;
    // The caller finds its answer by this number, which is the serial of the call and not one of
    // this message.
    m.reply_serial = call.serial;
    m.destination = call.sender;
    return m;
}

Message error_reply(const Message& call, std::string_view name, std::string_view text)
{
    Message m;
    m.type = MessageType::Error;
    m.flags = NoReplyExpected;
    m.reply_serial = call.serial;
    m.destination = call.sender;
    m.error_name = name;
    // The signature must match the one string written to the body below, or the receiver cannot
    // read it.
    m.signature = "s";
    Writer w;
    w.string(text);
    m.body = w.take();
    return m;
}

std::optional<std::string> encode(const Message& m)
{
    // A serial of 0 is not valid in the format, so a message that has not been given one is
    // refused here.
    if (m.serial == 0 || !valid_signature(m.signature) || !has_required_fields(m)) return std::nullopt;
    Writer w;
    w.byte(static_cast<std::uint8_t>(ByteOrder::Little));
    w.byte(static_cast<std::uint8_t>(m.type));
    w.byte(m.flags);
    w.byte(ProtocolVersion);
    w.uint32(static_cast<std::uint32_t>(m.body.size()));
    w.uint32(m.serial);
    // The length stands at offset 12 and the content at 16, already a multiple of 8, so no padding
    // comes between.
    const std::size_t fields = w.begin_array(8);
    if (!m.path.empty()) {
        w.begin_struct();
        w.byte(Path);
        w.variant("o");
        w.object_path(m.path);
    }
    string_field(w, Interface, "s", m.interface);
    string_field(w, Member, "s", m.member);
    string_field(w, ErrorName, "s", m.error_name);
    if (m.reply_serial != 0) {
        w.begin_struct();
        w.byte(ReplySerial);
        w.variant("u");
        w.uint32(m.reply_serial);
    }
    // The sender is not written, as the bus fills it in.
    string_field(w, Destination, "s", m.destination);
    string_field(w, Signature, "g", m.signature);
    // Closed before the padding, because the length of the field array does not count the bytes
    // after the last field.
    w.end_array(fields);
    w.pad(8);
    std::string bytes = w.take();
    // The body is appended as it is, so it must already be little-endian like the header. It was
    // written with offsets from 0, which holds because the header now ends at a multiple of 8.
    bytes += m.body;
    return bytes;
}

std::optional<std::size_t> message_length(std::string_view start)
{
    // 0 asks for more bytes, while nothing means that the bytes cannot be a message.
    if (start.size() < FixedHeader) return std::size_t{0};
    const char order = start[0];
    if (order != 'l' && order != 'B') return std::nullopt;
    if (static_cast<std::uint8_t>(start[3]) != ProtocolVersion) return std::nullopt;
    const ByteOrder o = static_cast<ByteOrder>(order);
    const std::size_t body = read32(start, 4, o);
    const std::size_t fields = read32(start, 12, o);
    // Each length is tested before they are added, so the sum cannot wrap.
    if (body > MaxMessage || fields > MaxMessage) return std::nullopt;
    // With 13 bytes of fields and 5 of body, the header is 29 padded to 32 and the total is 37.
    // This may be more than start holds.
    const std::size_t total = padded8(FixedHeader + fields) + body;
    if (total > MaxMessage) return std::nullopt;
    return total;
}

std::optional<Message> decode(std::string_view bytes)
{
    const auto length = message_length(bytes);
    if (!length || *length == 0 || *length != bytes.size()) return std::nullopt;
    Message m;
    m.order = static_cast<ByteOrder>(bytes[0]);
    const auto type = static_cast<std::uint8_t>(bytes[1]);
    // Tested before the cast, so that m.type holds one of the four kinds.
    if (type < 1 || type > 4) return std::nullopt;
    m.type = static_cast<MessageType>(type);
    m.flags = static_cast<std::uint8_t>(bytes[2]);
    const std::size_t body_length = read32(bytes, 4, m.order);
    m.serial = read32(bytes, 8, m.order);
    if (m.serial == 0) return std::nullopt;
    const std::size_t header_end = bytes.size() - body_length;
    Reader r(bytes.substr(0, header_end), m.order);
    // Passes the fixed part already read, so that begin_array finds the field array's length at
    // offset 12.
    for (int k = 0; k < 12; ++k) r.byte();
    const std::size_t end = r.begin_array(8);
    while (r.more_elements(end)) {
        r.begin_struct();
        const std::uint8_t code = r.byte();
        const std::string_view type_of = r.signature();
        // A failed reader gives code 0 and an empty signature, which must not be taken for an
        // unknown field.
        if (!r.ok()) return std::nullopt;
        auto expect = [&](std::string_view t) { return type_of == t; };
        switch (code) {
        case Path:
            // The type is checked before the value is read, because the read follows the layout
            // expected for this field.
            if (!expect("o")) return std::nullopt;
            m.path = r.object_path();
            break;
        case Interface:
        case Member:
        case ErrorName:
        case Destination:
        case Sender: {
            if (!expect("s")) return std::nullopt;
            const std::string_view v = r.string();
            std::string& to = code == Interface ? m.interface
                              : code == Member  ? m.member
                              : code == ErrorName ? m.error_name
                              : code == Destination ? m.destination
                                                    : m.sender;
            to = v;
            break;
        }
        case ReplySerial:
            if (!expect("u")) return std::nullopt;
            m.reply_serial = r.uint32();
            break;
        case Signature:
            if (!expect("g")) return std::nullopt;
            m.signature = r.signature();
            break;
        default: {
            // Fields this reader does not know (unix fds among them) are skipped.
            if (single_type_length(type_of) != type_of.size()) return std::nullopt;
            r.skip(type_of);
            break;
        }
        }
    }
    // The loop also stops when a field ran past the end, so the position has to match exactly.
    if (!r.ok() || r.position() != end) return std::nullopt;
    // Takes the padding before the body, which has to be zero bytes.
    r.align(8);
    if (!r.ok() || r.position() != header_end) return std::nullopt;
    if (!has_required_fields(m)) return std::nullopt;
    // Without a signature the loop below would have no types to check these bytes against.
    if (body_length > 0 && m.signature.empty()) return std::nullopt;
    m.body = std::string(bytes.substr(header_end));
    // The body must be exactly the values its signature names.
    Reader body = m.reader();
    std::string_view types = m.signature;
    while (!types.empty() && body.ok()) {
        // n is at least 1, since the signature was validated when it was read, so each round
        // shortens types. "sa{sv}" is skipped as "s" and then "a{sv}".
        const std::size_t n = single_type_length(types);
        body.skip(types.substr(0, n));
        types.remove_prefix(n);
    }
    // at_end() refuses bytes left over after the last value.
    if (!body.ok() || !body.at_end()) return std::nullopt;
    return m;
}

} // namespace host::dbus
