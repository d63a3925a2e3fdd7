// The script's texts on this host are UTF-8 bytes. They are read character by character as
// they are drawn: a well-formed UTF-8 sequence is its character, and each byte of an ill-formed
// one is the Latin-1 character of that byte, so no byte is hidden and no two texts read alike.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct TextChar {
    char32_t code = 0;
    std::size_t length = 1; // bytes: 1-4 for a well-formed sequence, 1 for a byte of an ill-formed one
    bool valid = true;      // false for a byte of an ill-formed sequence
};

// The character that starts at byte at (at < text.size()).
TextChar char_at(std::string_view text, std::size_t at);

// Whether the whole text is well-formed UTF-8.
bool is_utf8(std::string_view text);

// The longest start of text of at most limit bytes that does not end inside a character.
std::string_view cut_at_char(std::string_view text, std::size_t limit);

void append_utf8(std::string& out, char32_t code);

// A text of the original platform (Windows-1252) in UTF-8. The five bytes that code page leaves
// undefined become the control characters of the same number, as in Latin-1.
std::string utf8_from_windows_1252(std::string_view text);

} // namespace platform
