// Display columns of the script's UTF-8 texts in a fixed-pitch font: a wide East Asian
// character takes two columns, a combining mark or format character none, every other
// character (also each byte of an ill-formed sequence, and a control character) one. The
// widths are glibc's, the data behind wcwidth in a UTF-8 locale (char_width_table.h).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

int char_columns(char32_t code);

std::size_t text_columns(std::string_view text);

// The byte where the character drawn on column column begins (the character before it when a
// wide one covers that column); text.size() when the text ends before that column.
std::size_t byte_at_column(std::string_view text, std::size_t column);

// The characters whose first column lies in first ... last (inclusive); empty when none do.
std::string_view text_in_columns(std::string_view text, std::size_t first, std::size_t last);

// The longest start of text that takes at most columns columns, never ending inside a
// character.
std::string_view cut_at_columns(std::string_view text, std::size_t columns);

// Appends blanks to text until it takes columns columns (nothing when it takes that many).
void pad_to_columns(std::string& text, std::size_t columns);

} // namespace platform
