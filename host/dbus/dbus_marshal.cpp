/*
 * Turns values into D-Bus bytes and back, with the signature checks both directions lean on.
 * Writer grows one byte string, padding before each aligned value, and patches an array's length
 * once its content is known. Reader walks a borrowed view with a position and a failure flag that
 * stays set, so a caller may read several values and test ok() once. need() guards the position
 * and align() checks the padding. Skipping is driven by the signature: type_length finds where a
 * type ends and skip_value consumes the matching bytes.
 */
#include "host/dbus/dbus_marshal.h"

#include <cstring>

namespace host::dbus {
namespace {

constexpr std::size_t MaxSignature = 255;
constexpr std::uint32_t MaxArrayBytes = 1u << 26; // 64 MiB, the format's own limit
constexpr int MaxDepth = 32;                        // of arrays, and of structures, each

bool is_basic(char c)
{
    switch (c) {
    case 'y': case 'b': case 'n': case 'q': case 'i': case 'u': case 'x': case 't': case 'd':
    case 's': case 'o': case 'g': case 'h':
        return true;
    default:
        return false;
    }
}

// Length of the complete type at the front of s, 0 when there is none; depths as the format
// limits them.
std::size_t type_length(std::string_view s, int arrays, int structs)
{
    // Nothing is also what is left after a lone 'a', so "a" gives 0 through this test.
    if (s.empty()) return 0;
    const char c = s[0];
    if (is_basic(c) || c == 'v') return 1;
    if (c == 'a') {
        if (arrays >= MaxDepth) return 0;
        if (s.size() >= 2 && s[1] == '{') {
            // A dict entry: a basic key and one complete value, only as an array's element.
            if (structs >= MaxDepth || s.size() < 5 || !is_basic(s[2])) return 0;
            // A dict entry counts as one array level and one structure level. For "a{sv}" the
            // value type "v" has length 1, s[4] is '}', and the result is 4 + 1 = 5.
            const std::size_t value = type_length(s.substr(3), arrays + 1, structs + 1);
            if (value == 0 || 3 + value >= s.size() || s[3 + value] != '}') return 0;
            return 4 + value;
        }
        const std::size_t element = type_length(s.substr(1), arrays + 1, structs);
        // The failure 0 must be passed on as 0; adding the 'a' to it would make a bare "a" look
        // like a complete type of length 1.
        return element == 0 ? 0 : 1 + element;
    }
    if (c == '(') {
        if (structs >= MaxDepth) return 0;
        std::size_t at = 1;
        // Takes member types one after another until the bracket. In "(ia{sv})" the position goes
        // 1, 2, 7, and the ')' at 7 gives length 8.
        while (at < s.size() && s[at] != ')') {
            const std::size_t member = type_length(s.substr(at), arrays, structs + 1);
            if (member == 0) return 0;
            at += member;
        }
        if (at >= s.size() || at == 1) return 0; // unclosed, or an empty structure
        return at + 1;
    }
    return 0;
}

} // namespace

std::size_t alignment_of(char c)
{
    switch (c) {
    // 'g' and 'v' both begin with a one-byte signature length, so they need no padding. An array
    // has 4 because it begins with its uint32 length.
    case 'y': case 'g': case 'v': return 1;
    case 'n': case 'q': return 2;
    case 'x': case 't': case 'd': case '(': case '{': return 8;
    default: return 4; // b i u h s o a
    }
}

std::size_t single_type_length(std::string_view signature) { return type_length(signature, 0, 0); }

bool valid_signature(std::string_view signature)
{
    if (signature.size() > MaxSignature) return false;
    // Each round removes one complete type: "sa{sv}" loses 1 byte, then 5. An empty signature
    // passes, as it names no values.
    while (!signature.empty()) {
        const std::size_t n = single_type_length(signature);
        if (n == 0) return false;
        signature.remove_prefix(n);
    }
    return true;
}

bool valid_object_path(std::string_view path)
{
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    if (path.back() == '/') return false;
    // Starts true because path[0] is already a slash, so "//a" fails at its second character. A
    // trailing slash was refused above, since the loop would end without noticing it.
    bool after_slash = true;
    for (std::size_t k = 1; k < path.size(); ++k) {
        const char c = path[k];
        if (c == '/') {
            if (after_slash) return false;
            after_slash = true;
            continue;
        }
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) return false;
        after_slash = false;
    }
    return true;
}

// --- Writer ---

void Writer::pad(std::size_t alignment)
{
    while (m_bytes.size() % alignment) m_bytes.push_back('\0');
}

void Writer::byte(std::uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }

void Writer::uint32(std::uint32_t v)
{
    pad(4);
    // Shifting gives the low byte first whatever the byte order of the machine.
    for (int k = 0; k < 4; ++k) m_bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void Writer::uint64(std::uint64_t v)
{
    pad(8);
    for (int k = 0; k < 8; ++k) m_bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void Writer::float64(double v)
{
    std::uint64_t bits = 0;
    // Copies the bit pattern; a cast would convert the number to an integer instead.
    std::memcpy(&bits, &v, sizeof bits);
    uint64(bits);
}

void Writer::string(std::string_view v)
{
    // The length leaves out the closing NUL: "abc" at an aligned position takes 4 + 3 + 1 = 8
    // bytes.
    uint32(static_cast<std::uint32_t>(v.size()));
    m_bytes.append(v);
    m_bytes.push_back('\0');
}

void Writer::signature(std::string_view v)
{
    // The length is a single byte without alignment, so v must be at most 255 bytes long for it to
    // hold.
    byte(static_cast<std::uint8_t>(v.size()));
    m_bytes.append(v);
    m_bytes.push_back('\0');
}

std::size_t Writer::begin_array(std::size_t element_alignment)
{
    pad(4);
    // Taken after the padding, so that it is the exact place of the length that end_array
    // overwrites. The 0 written next only holds the four bytes.
    const std::size_t length_at = m_bytes.size();
    uint32(0);
    // The length counts from the first element, after the padding to its alignment.
    pad(element_alignment);
    // Offsets are kept, not pointers, because m_bytes may move as it grows. The mark returned is
    // the index of this entry in m_open.
    m_open.push_back({length_at, m_bytes.size()});
    return m_open.size() - 1;
}

void Writer::end_array(std::size_t mark)
{
    if (mark + 1 != m_open.size()) return; // arrays close innermost first
    const OpenArray a = m_open.back();
    m_open.pop_back();
    // In an empty writer, an array of one uint64 has its length at 0 and its content at 8. At 16
    // bytes the length is 16 - 8 = 8, without the padding between.
    const auto length = static_cast<std::uint32_t>(m_bytes.size() - a.content_at);
    for (int k = 0; k < 4; ++k) m_bytes[a.length_at + static_cast<std::size_t>(k)] = static_cast<char>((length >> (8 * k)) & 0xFF);
}

// --- Reader ---

bool Reader::need(std::size_t n)
{
    // m_pos stays within the bytes, so the subtraction cannot wrap, whereas m_pos + n could for a
    // huge n. A failure is remembered, and later calls give false even for n = 0.
    if (!m_ok || m_bytes.size() - m_pos < n) {
        m_ok = false;
        return false;
    }
    return true;
}

void Reader::align(std::size_t alignment)
{
    // Alignment counts from the start of the message, hence m_base. Stopping on a failure matters,
    // as m_pos would no longer move and the loop would not end.
    while (m_ok && (m_base + m_pos) % alignment) {
        // The format's padding is zero bytes; anything else is a malformed message.
        if (!need(1) || m_bytes[m_pos] != '\0') {
            m_ok = false;
            return;
        }
        ++m_pos;
    }
}

std::uint16_t Reader::swap16(std::uint16_t v) const
{
    return m_order == ByteOrder::Little ? v : static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

std::uint32_t Reader::swap32(std::uint32_t v) const
{
    if (m_order == ByteOrder::Little) return v;
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

std::uint64_t Reader::swap64(std::uint64_t v) const
{
    if (m_order == ByteOrder::Little) return v;
    // Swaps each half and exchanges them: the low half, swapped, becomes the high one.
    return (static_cast<std::uint64_t>(swap32(static_cast<std::uint32_t>(v))) << 32) | swap32(static_cast<std::uint32_t>(v >> 32));
}

namespace {

// Bytes in order: the value as the little-endian reading of them.
template <typename T> T little(std::string_view bytes, std::size_t at)
{
    T v = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k)
        v |= static_cast<T>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return v;
}

} // namespace

std::uint8_t Reader::byte()
{
    if (!need(1)) return 0;
    return static_cast<std::uint8_t>(m_bytes[m_pos++]);
}

std::uint32_t Reader::uint32()
{
    align(4);
    if (!need(4)) return 0;
    // little() reads the bytes low first, and swap32 corrects a big-endian message: 00 00 00 05
    // reads as 0x05000000 and becomes 5.
    const std::uint32_t v = swap32(little<std::uint32_t>(m_bytes, m_pos));
    m_pos += 4;
    return v;
}

bool Reader::boolean()
{
    const std::uint32_t v = uint32();
    // A boolean takes four bytes on the wire, so values above 1 are possible and are refused.
    if (v > 1) m_ok = false;
    return m_ok && v == 1;
}

std::uint64_t Reader::uint64()
{
    align(8);
    if (!need(8)) return 0;
    const std::uint64_t v = swap64(little<std::uint64_t>(m_bytes, m_pos));
    m_pos += 8;
    return v;
}

double Reader::float64()
{
    const std::uint64_t bits = uint64();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string_view Reader::string()
{
    const std::uint32_t n = uint32();
    // n is widened before 1 is added, so with a 64-bit size_t a length of 0xFFFFFFFF does not wrap
    // to 0. need() comes first because the NUL test reads m_bytes[m_pos + n].
    if (!need(static_cast<std::size_t>(n) + 1) || m_bytes[m_pos + n] != '\0') {
        m_ok = false;
        return {};
    }
    // The result is a view into the reader's bytes and is valid as long as they are.
    const std::string_view s = m_bytes.substr(m_pos, n);
    // A NUL inside a string is not allowed by the format.
    if (s.find('\0') != std::string_view::npos) {
        m_ok = false;
        return {};
    }
    m_pos += n + 1;
    return s;
}

std::string_view Reader::object_path()
{
    const std::string_view p = string();
    if (m_ok && !valid_object_path(p)) m_ok = false;
    return m_ok ? p : std::string_view{};
}

std::string_view Reader::signature()
{
    const std::size_t n = byte();
    // If the length byte itself was missing, n is 0 and need() still fails, because the failure
    // flag is set.
    if (!need(n + 1) || m_bytes[m_pos + n] != '\0') {
        m_ok = false;
        return {};
    }
    const std::string_view s = m_bytes.substr(m_pos, n);
    m_pos += n + 1;
    if (!valid_signature(s)) {
        m_ok = false;
        return {};
    }
    return s;
}

std::size_t Reader::begin_array(std::size_t element_alignment)
{
    const std::uint32_t n = uint32();
    align(element_alignment);
    // The size is tested after the alignment, because n does not count that padding. Once this
    // passes, the returned end lies within the bytes.
    if (!m_ok || n > MaxArrayBytes || !need(n)) {
        m_ok = false;
        return m_pos;
    }
    return m_pos + n;
}

void Reader::skip(std::string_view signature)
{
    // skip_value shortens the view it is given; here that is this function's own copy, so the
    // caller's signature is unchanged.
    skip_value(signature, 0);
}

void Reader::skip_value(std::string_view& s, int depth)
{
    if (!m_ok) return;
    // The signature check starts its depth count afresh inside each variant, so this limit of 65
    // is what bounds the recursion when variants hold variants.
    if (s.empty() || depth > 2 * MaxDepth + 1) {
        m_ok = false;
        return;
    }
    const char c = s[0];
    // An array's element type, a dict entry included, is what follows its 'a'.
    const std::size_t whole = c == 'a' ? single_type_length(s) : 0;
    s.remove_prefix(1);
    switch (c) {
    case 'y': byte(); return;
    case 'n': case 'q':
        align(2);
        // The value is dropped, so its byte order does not matter.
        if (need(2)) m_pos += 2;
        return;
    case 'b': boolean(); return;
    case 'i': case 'u': case 'h': uint32(); return;
    case 'x': case 't': case 'd': uint64(); return;
    case 's': string(); return;
    case 'o': object_path(); return;
    case 'g': signature(); return;
    case 'v': {
        std::string_view inner = signature();
        // A variant holds exactly one complete type: "ii" has a first type of length 1 against a
        // size of 2 and fails. An empty signature passes here, 0 against 0, and fails in
        // skip_value.
        if (!m_ok || single_type_length(inner) != inner.size()) {
            m_ok = false;
            return;
        }
        skip_value(inner, depth + 1);
        return;
    }
    case 'a': {
        // The length without the 'a': "a{sv}" is 5 long and its element "{sv}" 4. The 0 for a
        // malformed type must not reach the subtraction, which would wrap.
        const std::size_t element = whole == 0 ? 0 : whole - 1;
        if (element == 0) {
            m_ok = false;
            return;
        }
        const std::string_view element_type = s.substr(0, element);
        s.remove_prefix(element);
        const std::size_t end = begin_array(alignment_of(element_type[0]));
        while (more_elements(end)) {
            std::string_view e = element_type;
            // Works on the copy e, since every element needs the whole element type again.
            skip_value(e, depth + 1);
        }
        if (m_ok && m_pos != end) m_ok = false; // an element ran past the array's length
        return;
    }
    case '(':
    case '{': {
        align(8);
        const char close = c == '(' ? ')' : '}';
        while (m_ok && !s.empty() && s[0] != close) skip_value(s, depth + 1);
        // The signature ran out before the closing bracket, or a member failed at its end.
        if (s.empty()) m_ok = false;
        else s.remove_prefix(1);
        return;
    }
    default: m_ok = false; return;
    }
}

} // namespace host::dbus
