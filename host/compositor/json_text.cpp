/*
 * Reads JSON text into a tree of Json values by recursive descent, and quotes strings for sending.
 * One position moves through the text while value picks the reader for the next character; object
 * and array call value again for their contents. A false from any reader ends the whole parse, so
 * a caller gets a complete tree or nothing, and half-filled values are never handed out.
 */
#include "host/compositor/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace host::compositor {
namespace {

// Bounds the recursion, so that deeply nested input cannot exhaust the stack. The outermost value
// has depth 0: one inside 32 containers is still read, one inside 33 is refused.
constexpr int MaxDepth = 32;

void append_utf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC, for example, becomes the three bytes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

class Parser {
public:
    explicit Parser(std::string_view t) : m_t(t) {}

    std::optional<Json> document()
    {
        Json v;
        if (!value(v, 0)) return std::nullopt;
        // Only white space may follow the value; "1 2" is refused as a whole.
        space();
        if (m_at != m_t.size()) return std::nullopt;
        return v;
    }

private:
    void space()
    {
        while (m_at < m_t.size() && (m_t[m_at] == ' ' || m_t[m_at] == '\n' || m_t[m_at] == '\r' || m_t[m_at] == '\t')) ++m_at;
    }
    // Skips white space even when the character is not there, which does no harm, since white
    // space means nothing between tokens.
    bool eat(char c)
    {
        space();
        if (m_at < m_t.size() && m_t[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Does not look at what follows the word: "truex" passes here and fails later, because the x
    // is neither a separator nor the end of the text.
    bool word(std::string_view w)
    {
        if (m_t.substr(m_at, w.size()) != w) return false;
        m_at += w.size();
        return true;
    }

    bool value(Json& v, int depth)
    {
        if (depth > MaxDepth) return false;
        space();
        if (m_at >= m_t.size()) return false;
        const char c = m_t[m_at];
        if (c == '{') return object(v, depth);
        if (c == '[') return array(v, depth);
        if (c == '"') {
            v.kind = Json::Kind::String;
            return string(v.text);
        }
        if (word("true")) {
            v.kind = Json::Kind::Bool;
            v.boolean = true;
            return true;
        }
        if (word("false")) {
            v.kind = Json::Kind::Bool;
            return true;
        }
        // Nothing is set: callers pass a fresh Json, whose kind is already Null.
        if (word("null")) return true;
        return number(v);
    }

    bool object(Json& v, int depth)
    {
        v.kind = Json::Kind::Object;
        ++m_at;
        if (eat('}')) return true;
        do {
            space();
            std::string key;
            // string skips the opening quote unseen, so the quote must be checked first. After a
            // comma this asks for another key, which refuses {"a":1,}.
            if (m_at >= m_t.size() || m_t[m_at] != '"' || !string(key) || !eat(':')) return false;
            Json member;
            if (!value(member, depth + 1)) return false;
            v.members.emplace_back(std::move(key), std::move(member));
        } while (eat(','));
        return eat('}');
    }

    bool array(Json& v, int depth)
    {
        v.kind = Json::Kind::Array;
        ++m_at;
        if (eat(']')) return true;
        do {
            Json item;
            if (!value(item, depth + 1)) return false;
            v.items.push_back(std::move(item));
        } while (eat(','));
        return eat(']');
    }

    // May stop with some digits already taken; the caller then gives up or puts the position back.
    bool hex4(unsigned& out)
    {
        if (m_t.size() - m_at < 4) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_t[m_at++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool string(std::string& out)
    {
        ++m_at; // the opening quote
        while (m_at < m_t.size()) {
            const char c = m_t[m_at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (m_at >= m_t.size()) return false;
            const char e = m_t[m_at++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp)) return false;
                // A character above U+FFFF comes as two escapes: D83D and DE00 give 10000 + F400 +
                // 200 (all hexadecimal), which is U+1F600.
                if (cp >= 0xD800 && cp < 0xDC00 && m_t.substr(m_at, 2) == "\\u") {
                    const std::size_t back = m_at;
                    m_at += 2;
                    unsigned low = 0;
                    if (hex4(low) && low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else m_at = back;
                }
                // A surrogate without its other half stands for no character: U+FFFD.
                if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
                append_utf8(out, cp);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    bool number(Json& v)
    {
        const std::size_t start = m_at;
        if (m_at < m_t.size() && m_t[m_at] == '-') ++m_at;
        bool digits = false;
        // Gathers loosely and leaves the grammar to strtod, which must use up the whole text:
        // "1-2" is gathered but refused, since strtod stops after the 1. A value too large for a
        // double, such as 1e999, fails as not finite.
        while (m_at < m_t.size() && ((m_t[m_at] >= '0' && m_t[m_at] <= '9') || m_t[m_at] == '.' || m_t[m_at] == 'e' ||
                                     m_t[m_at] == 'E' || m_t[m_at] == '+' || m_t[m_at] == '-')) {
            digits = digits || (m_t[m_at] >= '0' && m_t[m_at] <= '9');
            ++m_at;
        }
        if (!digits) return false;
        const std::string text(m_t.substr(start, m_at - start));
        char* end = nullptr;
        v.kind = Json::Kind::Number;
        v.number = std::strtod(text.c_str(), &end);
        return end == text.c_str() + text.size() && std::isfinite(v.number);
    }

    std::string_view m_t;
    std::size_t m_at = 0;
};

} // namespace

// Of duplicate keys the first wins. The pointer leads into members and holds only while they are
// unchanged.
const Json* Json::get(std::string_view key) const
{
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

int Json::integer() const
{
    if (kind != Kind::Number) return 0;
    const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Clamping comes before rounding, so that the result fits an int: 1e12 gives 2147483647.
    // Halves round away from zero, 2.5 to 3.
    return static_cast<int>(std::lround(std::min(std::max(number, lo), hi)));
}

std::optional<Json> parse_json(std::string_view text) { return Parser(text).document(); }

std::string json_quote(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Compared as unsigned: where char is signed, UTF-8 bytes from 0x80 up would count as
        // below 0x20 and be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

} // namespace host::compositor
