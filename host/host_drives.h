// The drive table of the Linux desktop: letters mapped to host directories, with the removable
// and remote flags read from the mount table and the block devices.
#pragma once
#include "platform/file_system.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform { class Profile; }

namespace host {

struct HostDrive {
    char letter = 'C';
    std::string root; // absolute, resolved, without a trailing "/" (except for "/" itself)
    std::uint8_t flags = 0;
};

// Letter and directory pairs as configured, in any order.
using DriveMap = std::map<char, std::string>;

// The profile section "Drives" (key = letter, value = absolute directory); C = home and Z = "/"
// when the section names no drive.
DriveMap configured_drives(platform::Profile& profile, const std::string& home);

// The drives of the map whose directories exist, in letter order, with their flags.
std::vector<HostDrive> detect_drives(const DriveMap& map);

// Flags 1 and 2, plus 4 for a directory on a removable block device and 8 for one on a
// network file system.
std::uint8_t drive_flags_for(const std::string& root);

// Whether a mount table file system type is a network one.
bool is_remote_fs_type(std::string_view type);

// The profile section "Devices": COM1-COM4 and LPT1-LPT3 mapped to host paths.
std::map<std::string, std::string> configured_devices(platform::Profile& profile);

} // namespace host
