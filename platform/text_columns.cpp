/*
 * Measures and slices UTF-8 text by display column. The lookup in char_columns decides each width,
 * and text_columns adds the widths up. The slicing functions hand a visitor to walk, which tracks
 * byte offset and column together. Characters come from char_at, so a cut falls between
 * characters.
 */
#include "platform/text_columns.h"

#include "platform/char_width_table.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

// Binary search, so the table must be sorted and its ranges must not overlap.
template <std::size_t N>
bool in_ranges(const char_widths::Range (&ranges)[N], char32_t code)
{
    // Finds the first range that starts after code; only the range before it can hold code.
    const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), code,
                                      [](char32_t c, const char_widths::Range& r) { return c < r.first; });
    return it != std::begin(ranges) && code <= std::prev(it)->last;
}

// Walks the characters of a text with the column each begins on.
template <typename Visit>
void walk(std::string_view text, Visit visit)
{
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        int width = 1;
        if (b >= 0x80) {
            const TextChar c = char_at(text, i);
            length = c.length;
            width = char_columns(c.code);
        }
        // A visitor ends the walk early by returning false.
        if (!visit(i, length, column, width)) return;
        column += static_cast<std::size_t>(width);
        i += length;
    }
}

} // namespace

int char_columns(char32_t code)
{
    // Nothing below the combining diacritical marks takes other than one column.
    if (code < 0x300) return 1;
    // Asked before Wide, so a code in both tables would take no column.
    if (in_ranges(char_widths::Zero, code)) return 0;
    if (in_ranges(char_widths::Wide, code)) return 2;
    return 1;
}

std::size_t text_columns(std::string_view text)
{
    std::size_t columns = 0;
    std::size_t i = 0;
    // Most names are ASCII: eight bytes at a time while none has its top bit set.
    for (std::uint64_t word = 0; i + 8 <= text.size(); i += 8, columns += 8) {
        // The copy works at any alignment. On a top bit, i stays at the start of this word and the
        // loop below reads its bytes again.
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++columns, ++i;
            continue;
        }
        const TextChar c = char_at(text, i);
        columns += static_cast<std::size_t>(char_columns(c.code));
        i += c.length;
    }
    return columns;
}

std::size_t byte_at_column(std::string_view text, std::size_t column)
{
    std::size_t found = text.size();
    walk(text, [&](std::size_t at, std::size_t, std::size_t first, int width) {
        // With "a", a three-byte wide character and "b", column 2 gives byte 1 (1 + 2 > 2) and
        // column 3 gives byte 4.
        if (first + static_cast<std::size_t>(width) <= column) return true;
        // A character of no width shares the column of the one before it.
        if (width == 0) return true;
        found = at;
        return false;
    });
    return found;
}

std::string_view text_in_columns(std::string_view text, std::size_t first, std::size_t last)
{
    std::size_t begin = text.size(), end = text.size();
    bool started = false;
    // A wide character begun before first is left out, but one begun on last is kept whole.
    walk(text, [&](std::size_t at, std::size_t, std::size_t column, int width) {
        // Marks of no width go with the character they stand on.
        if (!started && column >= first && width > 0 && column <= last) {
            started = true;
            begin = at;
        } else if (started && column > last && width > 0) {
            end = at;
            return false;
        }
        return true;
    });
    return started ? text.substr(begin, end - begin) : std::string_view();
}

std::string_view cut_at_columns(std::string_view text, std::size_t columns)
{
    std::size_t end = text.size();
    walk(text, [&](std::size_t at, std::size_t, std::size_t column, int width) {
        // Marks after the last character that fits add nothing to the sum, so they stay with it.
        if (column + static_cast<std::size_t>(width) > columns) {
            end = at;
            return false;
        }
        return true;
    });
    return text.substr(0, end);
}

void pad_to_columns(std::string& text, std::size_t columns)
{
    const std::size_t have = text_columns(text);
    // The test also keeps the unsigned subtraction from wrapping.
    if (have < columns) text.append(columns - have, ' ');
}

} // namespace platform
