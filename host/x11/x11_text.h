// Window titles as X clients store them, turned into UTF-8: STRING (Latin-1) and COMPOUND_TEXT
// (ISO 2022: ASCII, the right halves of ISO 8859, JIS X 0201 and 0208, GB 2312 and KS C 5601
// read through iconv, UTF-8 segments kept byte for byte; characters of other sets, or that a
// set lacks, become U+FFFD). UTF8_STRING needs no turning: its bytes are the title.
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
