// What travels on a connection between Baylark programs: a packet (a message sent or posted
// to a window), and for a sent one the answer that comes back.
#pragma once
#include "dll/bl_dll.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dll {

// A packet on a connection: this header, then text_size bytes of text (the directory an
// exchange hands over; none for other messages).
struct Packet {
    std::uint32_t magic;
    std::uint32_t kind; // PacketSend, PacketPost or PacketNotice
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
// The shared items were replaced: the receiver looks again (no window, no answer).
constexpr std::uint32_t PacketNotice = 3;
constexpr std::uint32_t AnswerOk = 0;
constexpr std::uint32_t AnswerNoWindow = 1;
// The longest text a packet or an answer carries: a host path.
constexpr std::uint32_t MaxText = 4096;

// A packet's bytes and an answer's, their text cut at MaxText.
std::string packet_bytes(std::uint32_t kind, std::uint32_t window, std::uint32_t message, std::uint32_t wparam,
                         std::int32_t lparam, const std::optional<std::string>& text);
std::string answer_bytes(std::uint32_t status, std::int32_t result, const std::optional<std::string>& text);

// Whether data starts with a whole packet: 1 yes, 0 not yet, -1 it can never be one.
int whole_packet(const std::string& data);

// The message a window's handler receives.
Message message_of(std::uint32_t window, std::uint32_t message, std::uint32_t wparam, std::int32_t lparam,
                   const std::optional<std::string>& text);

} // namespace dll
