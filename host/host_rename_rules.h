// The rules of renaming and deleting on the host: only regular files (a link counts as the
// file it names), a new name never replaces a file that is there, and two spellings of one
// file are one file.
#pragma once
#include <string>

namespace host {

// Renames from to to unless to exists: renameat2 with RENAME_NOREPLACE, or where the file
// system has no such flag a hard link and the removal of the old name. False with errno set
// when it could not be done (EEXIST for a target that is there, EXDEV across file systems).
bool rename_without_replacing(const std::string& from, const std::string& to);

} // namespace host
