// Text files written on the host: a file without any carriage return (a Unix text file) is read
// as if each line feed ended its line with CR LF; a file holding a carriage return is taken
// byte for byte, so its lines and offsets are exactly the system's.
#pragma once
#include <string>

namespace platform {

// Rewrites bytes in place when they hold no CR: every LF becomes CR LF.
void read_as_system_lines(std::string& bytes);

} // namespace platform
