#include "host/x11/x11_text.h"

#include <cerrno>
#include <iconv.h>

namespace host::x11 {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Handles values up to 0xFFFF, enough for the single bytes passed here. 0xE9 becomes 0xC3 0xA9:
// the top bits 3 go into the first byte, the low six bits 0x29 into the second.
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
    // s must not be empty, since its first byte is read at once; the callers loop only while bytes
    // remain.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(0);
    std::size_t n = 0;
    unsigned cp = 0, min = 0;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would pass 0x10FFFF, so
    // neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07, min = 0x10000;
    else return 0;
    if (s.size() < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // min catches overlong forms: 0xE0 0x9F 0xBF decodes to 0x7FF, below 0x800. Surrogates are
    // refused as well.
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

namespace {

// A character set of COMPOUND_TEXT, as an escape sequence designates it into one half: how
// many bytes make one of its characters, and for the sets iconv reads, the encoding that
// holds them in their right-half form (each byte with its high bit set).
struct CharSet {
    enum class Kind { Unknown, Ascii, Latin1, Iconv } kind = Kind::Unknown;
    const char* encoding = nullptr;
    int width = 1;
    char prefix = 0; // a byte the encoding puts before each character (EUC-JP's SS2), or none
};
constexpr CharSet Ascii{CharSet::Kind::Ascii, nullptr, 1};
constexpr CharSet Latin1{CharSet::Kind::Latin1, nullptr, 1};
constexpr CharSet Iconv(const char* encoding, int width = 1, char prefix = 0)
{
    return {CharSet::Kind::Iconv, encoding, width, prefix};
}

// ESC ( F and ESC ) F: a set of 94 characters.
CharSet set94(char final)
{
    switch (final) {
    case 'B': case 'J': return Ascii; // ASCII; JIS X 0201 Roman differs from it in two signs only
    case 'I': return Iconv("EUC-JP", 1, '\x8E'); // JIS X 0201 Katakana, in EUC-JP after SS2
    default: return {};
    }
}

// ESC - F: a set of 96 characters, the right half of a part of ISO 8859.
CharSet set96(char final)
{
    switch (final) {
    case 'A': return Latin1;
    case 'B': return Iconv("ISO-8859-2");
    case 'C': return Iconv("ISO-8859-3");
    case 'D': return Iconv("ISO-8859-4");
    case 'F': return Iconv("ISO-8859-7");
    case 'G': return Iconv("ISO-8859-6");
    case 'H': return Iconv("ISO-8859-8");
    case 'L': return Iconv("ISO-8859-5");
    case 'M': return Iconv("ISO-8859-9");
    case 'T': return Iconv("TIS-620");
    case 'b': return Iconv("ISO-8859-15");
    default: return {};
    }
}

// ESC $ ( F, ESC $ F and ESC $ ) F: a set of 94 × 94 characters, read in its EUC form.
CharSet set94x94(char final)
{
    switch (final) {
    case 'A': return Iconv("EUC-CN", 2); // GB 2312
    case '@': case 'B': return Iconv("EUC-JP", 2); // JIS X 0208
    case 'C': return Iconv("EUC-KR", 2); // KS C 5601
    default: return {CharSet::Kind::Unknown, nullptr, 2};
    }
}

// Appends the characters of `run` (characters of one set) in UTF-8; a character that cannot
// be read becomes U+FFFD.
void append_run(std::string& out, const std::string& run, const CharSet& set)
{
    if (run.empty()) return;
    if (set.kind == CharSet::Kind::Ascii) {
        out += run;
        return;
    }
    if (set.kind == CharSet::Kind::Latin1) {
        out += utf8_from_latin1(run);
        return;
    }
    const std::size_t width = static_cast<std::size_t>(set.width) + (set.prefix ? 1 : 0);
    iconv_t cd = set.kind == CharSet::Kind::Iconv ? ::iconv_open("UTF-8", set.encoding) : reinterpret_cast<iconv_t>(-1);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (std::size_t k = 0; k < run.size(); k += width) out += Replacement;
        return;
    }
    std::size_t at = 0;
    while (at < run.size()) {
        char* in = const_cast<char*>(run.data() + at);
        std::size_t in_left = run.size() - at;
        char buffer[512];
        char* o = buffer;
        std::size_t o_left = sizeof buffer;
        const std::size_t r = ::iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        at = run.size() - in_left;
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        out += Replacement; // a character the set does not hold
        at += width;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(cd);
}

} // namespace

std::string utf8_from_compound_text(std::string_view bytes)
{
    // The left half (GL, bytes 0x21-0x7E) starts as ASCII and the right half (GR, 0xA0-0xFF)
    // as Latin-1; escape sequences designate other sets into either, or switch to UTF-8
    // until ESC % @. Characters of one half, in a row, are read together.
    CharSet half[2] = {Ascii, Latin1};
    bool utf8 = false;
    std::string out, run;
    int run_half = -1;
    auto flush = [&] {
        if (run_half >= 0) append_run(out, run, half[run_half]);
        run.clear();
        run_half = -1;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B) {
            flush();
            std::size_t j = i + 1; // intermediate bytes 0x20-0x2F, then one final byte 0x30-0x7E
            while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
                   static_cast<unsigned char>(bytes[j]) <= 0x2F)
                ++j;
            if (j >= bytes.size()) break;
            const std::string_view seq = bytes.substr(i + 1, j - i - 1);
            const char final = bytes[j];
            if (seq == "%") utf8 = final == 'G';
            else if (seq == "(") half[0] = set94(final);
            else if (seq == ")") half[1] = set94(final);
            else if (seq == "-") half[1] = set96(final);
            else if (seq == "$" || seq == "$(") half[0] = set94x94(final);
            else if (seq == "$)") half[1] = set94x94(final);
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
        if (c == '\t' || c == '\n' || c == ' ') {
            flush();
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const int h = c >= 0x21 && c <= 0x7E ? 0 : c >= 0xA0 ? 1 : -1;
        if (h < 0) { // other control bytes carry no character
            ++i;
            continue;
        }
        const CharSet& set = half[h];
        const std::size_t width = static_cast<std::size_t>(set.width);
        if (i + width > bytes.size()) { // a character cut short
            flush();
            out += Replacement;
            break;
        }
        if (run_half != h) flush();
        run_half = h;
        // ASCII is read in its left-half form, every other set in its right-half form.
        if (set.prefix) run += set.prefix;
        for (std::size_t k = 0; k < width; ++k) {
            const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
            run += static_cast<char>(set.kind == CharSet::Kind::Ascii ? (b & 0x7F) : (b | 0x80));
        }
        i += width;
    }
    flush();
    return out;
}

// False means some character is invalid or above 0xFF; out then holds only the part before it.
// Empty input succeeds with empty out.
bool latin1_from_utf8(std::string_view utf8, std::string& out)
{
    out.clear();
    while (!utf8.empty()) {
        const std::size_t n = sequence_length(utf8);
        const unsigned c = static_cast<unsigned char>(utf8[0]);
        // Lead bytes up to 0xC3 reach 0xFF at most: 0xC3 0xA9 gives 0xE9, while 0xC4 0x80 would be
        // 0x100 and fails. An invalid sequence has length 0 and fails as well.
        if (n == 1) out += static_cast<char>(c);
        else if (n == 2 && c <= 0xC3) out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3F));
        else return false;
        utf8.remove_prefix(n);
    }
    return true;
}

} // namespace host::x11
