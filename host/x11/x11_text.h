// Window titles as X clients store them, turned into UTF-8: STRING (Latin-1) and COMPOUND_TEXT
// (ISO 2022: ASCII, Latin-1 and UTF-8 segments, the last kept byte for byte; characters of
// other sets become U+FFFD). UTF8_STRING needs no turning: its bytes are the title.
#pragma once
#include <string>
#include <string_view>

namespace host::x11 {

std::string utf8_from_latin1(std::string_view bytes);
std::string utf8_from_compound_text(std::string_view bytes);

// The bytes for WM_NAME: Latin-1 when every character fits, else nothing (the caller then
// stores UTF8_STRING).
bool latin1_from_utf8(std::string_view utf8, std::string& out);

} // namespace host::x11
