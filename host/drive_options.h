// The drive table a program's --drive L=DIR options give, and the file service over it or
// over the profile's drives.
#pragma once
#include "host/host_drives.h"
#include "host/host_file_system.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform { class Profile; }

namespace host {

// Adds one --drive L=DIR to the table; false with a reason when it is unusable.
bool add_drive_option(std::string_view text, DriveMap& drives, std::string& error);

// The file service: exactly the drives given, or else the profile's section "Drives" (C = home
// and Z = / when it has none). Fails with a reason when a given drive's directory is missing.
std::unique_ptr<HostFileSystem> make_file_system(platform::Profile& profile, const DriveMap& given,
                                                 std::string& error);

} // namespace host
