// Text files written on the host: a file without any carriage return (a Unix text file) is read
// as if each line feed ended its line with CR LF; a file holding a carriage return is taken
// byte for byte, so its lines and offsets are exactly the system's. Texts are UTF-8; a menu file
// or script that is not is one of the original platform, in Windows-1252.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Rewrites bytes in place when they hold no CR: every LF becomes CR LF.
void read_as_system_lines(std::string& bytes);

// Whether a menu file's or script's bytes are read as Windows-1252 and converted to UTF-8: they
// are not UTF-8, and hold no byte 0x9F, which starts a jump line whose offsets count the file's
// own bytes (such a file is kept byte for byte).
bool read_as_windows_1252(std::string_view bytes);

// Converts a menu file's or script's bytes to UTF-8 in place when read_as_windows_1252 says so.
void read_as_utf8(std::string& bytes);

} // namespace platform
