// DOS attributes and stamps of host files: the directory, hidden and read-only bits as the
// user's permissions give them, and the modification time packed as DOS dates and times.
#pragma once
#include "platform/dos_names.h"

#include <sys/stat.h>

namespace host {

// The modification time in local time, packed as DOS does.
platform::DosStamp dos_stamp_of(const struct stat& st);

} // namespace host
