// DOS attributes and stamps of host files: the directory, hidden and read-only bits as the
// user's permissions give them, and the modification time packed as DOS dates and times.
#pragma once
#include "platform/dos_names.h"

#include <cstdint>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace host {

// Who this process is, for the read-only bit: its effective user and groups.
struct HostUser {
    uid_t uid = 0;
    std::vector<gid_t> groups;

    // The process's own, read once at the call.
    static HostUser of_process();
    // Whether this user may write a file of this status. The superuser may write anything; a
    // file with no write permission at all still counts as write-protected for it, as rm and
    // DOS both treat it.
    bool may_write(const struct stat& st) const;
};

// The DOS attributes of an entry: directory, read-only for a file the user may not write
// (never for a directory), hidden for a name beginning with ".".
std::uint8_t host_attributes(std::string_view name, const struct stat& st, const HostUser& user);

// The modification time in local time, packed as DOS does.
platform::DosStamp dos_stamp_of(const struct stat& st);

} // namespace host
