#include "host/x11/x11_text.h"

namespace host::x11 {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

void append_code_point(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at the start of s, 0 when it is not one.
std::size_t sequence_length(std::string_view s)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(0);
    std::size_t n = 0;
    unsigned cp = 0, min = 0;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07, min = 0x10000;
    else return 0;
    if (s.size() < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string utf8_from_latin1(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) append_code_point(out, static_cast<unsigned char>(ch));
    return out;
}

std::string utf8_from_compound_text(std::string_view bytes)
{
    // The left half (GL) starts as ASCII and the right half (GR) as Latin-1; escape
    // sequences switch them, or switch to UTF-8 until ESC % @.
    enum class Set { Ascii, Latin1, Other };
    Set gl = Set::Ascii, gr = Set::Latin1;
    bool utf8 = false;
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B) {
            std::size_t j = i + 1; // intermediate bytes 0x20-0x2F, then one final byte 0x30-0x7E
            while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
                   static_cast<unsigned char>(bytes[j]) <= 0x2F)
                ++j;
            if (j >= bytes.size()) break;
            const std::string_view seq = bytes.substr(i + 1, j - i);
            if (seq == "%G") utf8 = true;
            else if (seq == "%@") utf8 = false;
            else if (seq == "(B") gl = Set::Ascii;
            else if (seq == "-A") gr = Set::Latin1;
            else if (!seq.empty() && (seq[0] == '(' || seq[0] == '$')) gl = Set::Other;
            else if (!seq.empty() && (seq[0] == ')' || seq[0] == '-' || seq[0] == '$')) gr = Set::Other;
            i = j + 1;
            continue;
        }
        if (utf8) {
            std::size_t end = bytes.find('\x1B', i);
            if (end == std::string_view::npos) end = bytes.size();
            out.append(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '\t' || c == '\n') out += static_cast<char>(c);
        else if (c >= 0x20 && c < 0x80) {
            if (gl == Set::Ascii) out += static_cast<char>(c);
            else if (c != 0x20) out += Replacement;
            else out += ' ';
        } else if (c >= 0xA0) {
            if (gr == Set::Latin1) append_code_point(out, c);
            else out += Replacement;
        }
        // other control bytes carry no character
        ++i;
    }
    return out;
}

bool latin1_from_utf8(std::string_view utf8, std::string& out)
{
    out.clear();
    while (!utf8.empty()) {
        const std::size_t n = sequence_length(utf8);
        const unsigned c = static_cast<unsigned char>(utf8[0]);
        if (n == 1) out += static_cast<char>(c);
        else if (n == 2 && c <= 0xC3) out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3F));
        else return false;
        utf8.remove_prefix(n);
    }
    return true;
}

} // namespace host::x11
