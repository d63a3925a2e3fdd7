/*
 * Reads JSON text into a tree of JsonValue and writes text as a JSON string literal. parse_json()
 * runs a Reader over the whole text: value() looks at the first character and hands over to the
 * method for that kind, and object() and array() call value() again for what they hold. The first
 * false ends the parse and the partly filled tree is dropped, so a caller gets a complete value or
 * none. The lookups on JsonValue then treat a missing member and one of the wrong type alike.
 */
#include "host/json_value.h"

#include "platform/utf8_text.h"

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// Each level of nesting is a recursion on the call stack, so the depth must be bounded. The
// outermost value has depth 0; a value at depth 256 is still read, one at 257 fails the parse.
constexpr int DepthLimit = 256;

// Works on a view, so the text must outlive the Reader. m_at is the next unread byte and never
// passes the end of the text, which the substr calls and the subtraction in hex4() rely on.
class Reader {
public:
    explicit Reader(std::string_view text) : m_s(text) {}

    bool document(JsonValue& out)
    {
        if (!value(out, 0)) return false;
        blanks();
        // Anything but blanks after the value is an error: "1 2" is refused.
        return m_at == m_s.size();
    }

private:
    void blanks()
    {
        while (m_at < m_s.size() && (m_s[m_at] == ' ' || m_s[m_at] == '\t' || m_s[m_at] == '\n' || m_s[m_at] == '\r'))
            ++m_at;
    }
    // Skips blanks even when c does not follow. Callers can therefore try ',' and then the closing
    // bracket at the same place.
    bool take(char c)
    {
        blanks();
        if (m_at < m_s.size() && m_s[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool word(std::string_view w)
    {
        // What follows the word is not looked at here: in "truex" the x is refused by the caller,
        // which expects a comma, a closing bracket or the end.
        if (m_s.substr(m_at, w.size()) != w) return false;
        m_at += w.size();
        return true;
    }

    // value: object | array | string | number | true | false | null
    bool value(JsonValue& out, int depth)
    {
        if (depth > DepthLimit) return false;
        blanks();
        if (m_at >= m_s.size()) return false;
        switch (m_s[m_at]) {
        case '{': return object(out, depth);
        case '[': return array(out, depth);
        case '"':
            out.type = JsonValue::Type::String;
            return string(out.text);
        case 't':
            out.type = JsonValue::Type::Bool;
            out.boolean = true;
            return word("true");
        case 'f':
            // boolean stays as it is, and for null the type does too: out must be a fresh
            // JsonValue, whose defaults already hold these values.
            out.type = JsonValue::Type::Bool;
            return word("false");
        case 'n': return word("null");
        default: return number(out);
        }
    }

    // object: "{" [ string ":" value { "," string ":" value } ] "}"
    bool object(JsonValue& out, int depth)
    {
        out.type = JsonValue::Type::Object;
        ++m_at;
        if (take('}')) return true;
        do {
            blanks();
            JsonMember member;
            // string() steps over the opening quote unseen, so the quote is checked first. This
            // also refuses a trailing comma, as in {"a":1,}, where '}' stands in place of a name.
            if (m_at >= m_s.size() || m_s[m_at] != '"' || !string(member.name) || !take(':')) return false;
            if (!value(member.value, depth + 1)) return false;
            out.members.push_back(std::move(member));
        } while (take(','));
        return take('}');
    }

    // array: "[" [ value { "," value } ] "]"
    bool array(JsonValue& out, int depth)
    {
        out.type = JsonValue::Type::Array;
        ++m_at;
        if (take(']')) return true;
        do {
            out.items.emplace_back();
            // The reference to the last item stays valid during the recursion, which adds only to
            // that item's own vectors.
            if (!value(out.items.back(), depth + 1)) return false;
        } while (take(','));
        return take(']');
    }

    // Also the default case of value(): a character that starts no value has no digits and fails
    // here. Digits are required before the point, after it and after the exponent, so "-", "1."
    // and "1e" fail.
    bool number(JsonValue& out)
    {
        const std::size_t start = m_at;
        if (m_at < m_s.size() && m_s[m_at] == '-') ++m_at;
        auto digits = [&] {
            const std::size_t from = m_at;
            while (m_at < m_s.size() && m_s[m_at] >= '0' && m_s[m_at] <= '9') ++m_at;
            return m_at > from;
        };
        if (!digits()) return false;
        if (m_at < m_s.size() && m_s[m_at] == '.') {
            ++m_at;
            if (!digits()) return false;
        }
        if (m_at < m_s.size() && (m_s[m_at] == 'e' || m_s[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_s.size() && (m_s[m_at] == '+' || m_s[m_at] == '-')) ++m_at;
            if (!digits()) return false;
        }
        out.type = JsonValue::Type::Number;
        // strtod needs a terminated string, which a view is not, hence the copy. "-12.5e3" gives
        // -12500.
        out.number = std::strtod(std::string(m_s.substr(start, m_at - start)).c_str(), nullptr);
        return true;
    }

    bool hex4(unsigned& v)
    {
        // Checked before any digit is read, so the loop needs no test for the end.
        if (m_s.size() - m_at < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_s[m_at++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    // Expects m_at on the opening quote and leaves it after the closing one. Decoded text is
    // appended to out, so out must start empty.
    bool string(std::string& out)
    {
        ++m_at; // the opening quote
        for (;;) {
            // The plain run up to the next quote or escape is copied at once.
            const std::size_t run = m_s.find_first_of("\"\\", m_at);
            if (run == std::string_view::npos) return false;
            out.append(m_s.substr(m_at, run - m_at));
            m_at = run + 1;
            if (m_s[run] == '"') return true;
            if (m_at >= m_s.size()) return false;
            const char e = m_s[m_at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned low = 0;
                    const std::size_t back = m_at;
                    if (m_s.substr(m_at, 2) == "\\u" && (m_at += 2, hex4(low)) && low >= 0xDC00 && low < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        m_at = back;
                        cp = 0xFFFD;
                    }
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    cp = 0xFFFD;
                }
                platform::append_utf8(out, static_cast<char32_t>(cp));
                break;
            }
            default: return false;
            }
        }
    }

    std::string_view m_s;
    std::size_t m_at = 0;
};

} // namespace

// A linear search in document order, so the first of duplicate names wins. The pointer leads into
// members and holds only while this value lives unchanged.
const JsonValue* JsonValue::get(std::string_view name) const
{
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

double JsonValue::number_of(std::string_view name, double fallback) const
{
    const JsonValue* v = get(name);
    return v && v->type == Type::Number ? v->number : fallback;
}

// The view points into this value and must not outlive it. An empty result may mean a missing
// member, another type or an empty string.
std::string_view JsonValue::text_of(std::string_view name) const
{
    const JsonValue* v = get(name);
    return v && v->type == Type::String ? std::string_view(v->text) : std::string_view();
}

bool JsonValue::bool_of(std::string_view name, bool fallback) const
{
    const JsonValue* v = get(name);
    return v && v->type == Type::Bool ? v->boolean : fallback;
}

std::optional<JsonValue> parse_json(std::string_view text)
{
    JsonValue v;
    Reader r(text);
    if (!r.document(v)) return std::nullopt;
    return v;
}

std::string json_quote(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall below 0x20; as
        // unsigned they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

} // namespace host
