// Finding a name in a host directory the way DOS names are matched (letter case ignored), and
// opening a host file for reading without ever blocking on a special file.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The entry of dir that name means: the exact spelling when it exists, else the first entry
// that differs from it only in letter case, in byte order; nothing when there is none.
std::optional<std::string> find_in_host_dir(const std::string& dir, std::string_view name);

// Opens path for reading when it is a regular file: O_NONBLOCK keeps a named pipe or a device
// from blocking the open, the type is checked on the open descriptor (nothing can be swapped
// in between), and reads then block normally. The descriptor, or -1 (errno set; EINVAL for
// a file that is not regular).
int open_regular_file(const std::string& path);

// The whole of a regular file of at most limit bytes, read as open_regular_file opens it;
// nothing otherwise, with the reason in problem: "not a regular file", "larger than N MiB"
// (limit in whole MiB), or the system's text.
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit, std::string& problem);

// Everything still to be read from the descriptor, read in plain steps (a proc file has no
// size to ask for); the descriptor is closed. Empty for -1.
std::string read_and_close(int fd);

} // namespace host
