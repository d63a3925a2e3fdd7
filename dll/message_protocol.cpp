#include "dll/message_protocol.h"

#include <cstring>

namespace dll {

std::string packet_bytes(std::uint32_t kind, std::uint32_t window, std::uint32_t message, std::uint32_t wparam,
                         std::int32_t lparam, const std::optional<std::string>& text)
{
    // text_size is taken from the cut body, so header and bytes agree. Missing and empty text look
    // alike on the connection: both give size 0.
    const std::string body = text ? text->substr(0, MaxText) : std::string();
    const Packet p{PacketMagic, kind, window, message, wparam, lparam, static_cast<std::uint32_t>(body.size())};
    std::string bytes(reinterpret_cast<const char*>(&p), sizeof p);
    return bytes + body;
}

std::string answer_bytes(std::uint32_t status, std::int32_t result, const std::optional<std::string>& text)
{
    const std::string body = text ? text->substr(0, MaxText) : std::string();
    Answer answer{PacketMagic, status, result, static_cast<std::uint32_t>(text ? body.size() : 0)};
    std::string bytes(reinterpret_cast<const char*>(&answer), sizeof answer);
    return bytes + body;
}

int whole_packet(const std::string& data)
{
    if (data.size() < sizeof(Packet)) return 0;
    Packet p{};
    std::memcpy(&p, data.data(), sizeof p);
    if (p.magic != PacketMagic || (p.kind != PacketSend && p.kind != PacketPost && p.kind != PacketNotice) || p.text_size > MaxText) return -1;
    return data.size() >= sizeof p + p.text_size ? 1 : 0;
}

Message message_of(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam,
                   const std::optional<std::string>& text)
{
    Message m;
    m.window = window;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    if (text) m.text = *text;
    return m;
}

} // namespace dll
