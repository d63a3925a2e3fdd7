// Find first/next over one host directory: the entries whose names match a DOS pattern, with
// their attributes, date, time and size, and the subdirectories a walk over a drive meets.
#pragma once
#include "platform/file_system.h"

#include <ctime>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

namespace host {

// What a directory entry's type tells without a status read.
enum class EntryKind { Directory, File, Special, Unknown };
// Unknown for a link (what it names decides) and for DT_UNKNOWN, which file systems that keep
// no types in their directories give: those entries' status must be read.
EntryKind entry_kind(unsigned char type);

// Calls visit with each entry's name and type (DT_*) of the open directory, read with getdents64
// into one large buffer; false when the directory could not be read to its end.
bool read_entries(int dirfd, const std::function<void(std::string_view name, unsigned char type)>& visit);

// The status of the entry name of the directory dirfd, following links (statx with the fields
// the listing and the attributes use: type, permissions, owner, size, modification time).
bool status_of(int dirfd, const char* name, struct stat& st);

// Files of a directory often share their modification second: each second's local date and
// time is worked out once.
class StampCache {
public:
    platform::DosStamp of(const struct stat& st);

private:
    std::unordered_map<std::time_t, platform::DosStamp> m_stamps;
};

} // namespace host
