// The temporary files this system leaves beside a target while writing it: their names, the
// umask their permissions follow, and the clearing away of what a killed copy left behind.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>

namespace host {

// The prefix of the temporary files a copy writes beside its target.
constexpr std::string_view CopyTempPrefix = ".bl-copy-";

// A hidden name for a temporary file in dir that does not exist yet.
std::string temp_name(const std::string& dir);

// Whether O_TMPFILE files can be given a name through /proc (checked once).
bool can_link_anonymous();

// The process's umask, read once without changing it.
mode_t process_umask();

// Whether name is prefix and the 12 lowercase hexadecimal digits of a temporary file's name.
bool is_temporary_name(std::string_view name, std::string_view prefix);

// Removes the entry name of the directory dirfd when it is a temporary file's name of prefix,
// a regular file of this user's, and no live process holds it locked (what a killed copy or
// profile write left).
void remove_stale_temporaries(int dirfd, std::string_view name, std::string_view prefix);

} // namespace host
