// The D-Bus wire format of values: a writer that appends them with the alignment the format
// asks for, and a reader that takes them back out of bytes that came from another program,
// checking every length and alignment against the bytes there are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::dbus {

// Byte order of a message, as its first byte says ('l' little, 'B' big).
enum class ByteOrder : char { Little = 'l', Big = 'B' };

// Whether text is one complete signature (any number of complete types, at most 255 bytes,
// containers nested at most 32 deep in arrays and 32 in structures).
bool valid_signature(std::string_view signature);
// The length of the first complete type in signature, 0 when it does not start with one.
std::size_t single_type_length(std::string_view signature);
// Object paths: "/" or "/" followed by elements of [A-Za-z0-9_] separated by single slashes.
bool valid_object_path(std::string_view path);

// Appends values in little-endian order. Offsets count from the start of the body (or the
// header), which the format puts at a multiple of 8, so alignment here is alignment there.
class Writer {
public:
    void byte(std::uint8_t v);
    void boolean(bool v) { uint32(v ? 1 : 0); }
    void int32(std::int32_t v) { uint32(static_cast<std::uint32_t>(v)); }
    void uint32(std::uint32_t v);
    void int64(std::int64_t v) { uint64(static_cast<std::uint64_t>(v)); }
    void uint64(std::uint64_t v);
    void float64(double v);
    void string(std::string_view v);
    void object_path(std::string_view v) { string(v); }
    void signature(std::string_view v);

    // An array: begin_array gives a mark for end_array, which fills in the length.
    // element_alignment is that of the element type (8 for structures and dict entries).
    std::size_t begin_array(std::size_t element_alignment);
    void end_array(std::size_t mark);
    void begin_struct() { pad(8); }
    // A variant: its signature, after which the one value of that type follows.
    void variant(std::string_view signature) { this->signature(signature); }

    void pad(std::size_t alignment);
    const std::string& bytes() const { return m_bytes; }
    std::string take() { return std::move(m_bytes); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
    // Where each open array's content starts (after the padding of its first element).
    struct OpenArray {
        std::size_t length_at = 0;
        std::size_t content_at = 0;
    };
    std::vector<OpenArray> m_open;
};

// Reads values in the message's byte order; any value that does not fit the bytes, breaks its
// alignment padding or is malformed (a string without its NUL, a boolean other than 0 or 1)
// makes the reader fail, after which every read gives zero or empty values and ok() is false.
class Reader {
public:
    Reader(std::string_view bytes, ByteOrder order, std::size_t start_offset = 0)
        : m_bytes(bytes), m_order(order), m_base(start_offset) {}

    bool ok() const { return m_ok; }
    bool at_end() const { return m_pos == m_bytes.size(); }
    std::size_t position() const { return m_pos; }

    std::uint8_t byte();
    bool boolean();
    std::int32_t int32() { return static_cast<std::int32_t>(uint32()); }
    std::uint32_t uint32();
    std::int64_t int64() { return static_cast<std::int64_t>(uint64()); }
    std::uint64_t uint64();
    double float64();
    std::string_view string();
    std::string_view object_path();
    std::string_view signature();

    // An array: its end position, for more_elements; the content of an empty array is
    // skipped, which still needs the element alignment.
    std::size_t begin_array(std::size_t element_alignment);
    bool more_elements(std::size_t end) { return m_ok && m_pos < end; }
    void begin_struct() { align(8); }
    // Skips one value of the complete type that signature starts with.
    void skip(std::string_view signature);

    void align(std::size_t alignment);
    void fail() { m_ok = false; }

private:
    bool need(std::size_t n);
    std::uint16_t swap16(std::uint16_t v) const;
    std::uint32_t swap32(std::uint32_t v) const;
    std::uint64_t swap64(std::uint64_t v) const;
    void skip_value(std::string_view& signature, int depth);

    std::string_view m_bytes;
    ByteOrder m_order;
    std::size_t m_base = 0; // offset of m_bytes[0] in the message, for alignment
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Alignment of the type code c in the format (1, 2, 4 or 8).
std::size_t alignment_of(char c);

} // namespace host::dbus
