// Find first/next over one host directory: the entries whose names match a DOS pattern, with
// their attributes, date, time and size, and the subdirectories a walk over a drive meets.
#pragma once
#include "platform/file_system.h"

#include <ctime>
#include <sys/stat.h>
#include <unordered_map>

namespace host {

// Files of a directory often share their modification second: each second's local date and
// time is worked out once.
class StampCache {
public:
    platform::DosStamp of(const struct stat& st);

private:
    std::unordered_map<std::time_t, platform::DosStamp> m_stamps;
};

} // namespace host
