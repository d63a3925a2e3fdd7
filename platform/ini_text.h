// The text of a profile file: finding and replacing a key's value while every other line,
// comment and the order stay as they are. Sections and keys ignore letter case.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of key in section, blanks around it removed; nothing when absent.
std::optional<std::string> ini_get(std::string_view text, std::string_view section, std::string_view key);

// The text with key set to value: the key's line replaced in place, or a line added at the
// end of the section, or the section added at the end of the text.
std::string ini_set(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

// Whether an entry can be written without changing other lines: no line break or NUL
// anywhere, a key that is not empty and holds no "=", does not open a comment or section,
// and a section name without "]".
bool ini_entry_fits(std::string_view section, std::string_view key, std::string_view value);

} // namespace platform
