/*
 * Decodes, checks, cuts and writes UTF-8. The reading functions step through a text by the length
 * char_at returns, which is at least one byte, so they move on even over ill-formed input. Writing
 * goes through append_utf8, which the Windows-1252 conversion calls for each byte above ASCII.
 */
#include "platform/utf8_text.h"

#include <array>

namespace platform {

namespace {

constexpr bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// 0x80-0x9F of Windows-1252; 0 where the code page defines nothing.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

TextChar char_at(std::string_view text, std::size_t at)
{
    const auto b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) return {b0, 1, true};
    // The answer for every ill-formed case: one byte is consumed, and the next call starts at the
    // byte after it.
    const TextChar byte{b0, 1, false};
    std::size_t length = 0;
    char32_t code = 0;
    // The second byte's range rules out overlong forms, surrogates and codes past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only begin overlong forms, so they fall through to the single byte, as do
    // stray continuation bytes and F5 upwards.
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2, code = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, code = b0 & 0x0F;
        // E0 A0 80 is 0x800, the first code that needs three bytes.
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, code = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return byte;
    }
    // A sequence cut off by the end of the text is ill-formed.
    if (text.size() - at < length) return byte;
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    if (b1 < low || b1 > high) return byte;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (b1 & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if (!continuation(b)) return byte;
        code = (code << 6) | (b & 0x3F);
    }
    return {code, length, true};
}

bool is_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const TextChar c = char_at(text, i);
        if (!c.valid) return false;
        i += c.length;
    }
    return true;
}

std::string_view cut_at_char(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) return text;
    std::size_t end = 0;
    while (end < limit) {
        // Measured against the whole text, so a character across the limit shows its full length:
        // "a" and a three-byte character cut at 3 leave "a".
        const std::size_t length = char_at(text, end).length;
        if (end + length > limit) break;
        end += length;
    }
    return text.substr(0, end);
}

// The reverse of char_at: 0x20AC is written as E2 82 AC.
void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string utf8_from_windows_1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
            continue;
        }
        const char16_t mapped = b < 0xA0 ? Windows1252High[b - 0x80] : char16_t{0};
        // Byte 0x80 becomes 0x20AC by the table; 0x81 has no entry and 0xE9 lies above the table,
        // so both keep their own number.
        append_utf8(out, mapped ? mapped : b);
    }
    return out;
}

} // namespace platform
