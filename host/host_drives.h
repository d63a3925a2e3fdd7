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
    // Present and shown; the removable and remote bits are added by the file service the first
    // time the drive table is asked for (drive_kinds), so that a run that never asks reads no
    // mount table.
    std::uint8_t flags = 0;
};

// Letter and directory pairs as configured, in any order.
using DriveMap = std::map<char, std::string>;

// The profile section "Drives" (key = letter, value = absolute directory); C = home and Z = "/"
// when the section names no drive.
DriveMap configured_drives(platform::Profile& profile, const std::string& home);

// The drives of the map whose directories exist, in letter order, flagged present and shown.
std::vector<HostDrive> detect_drives(const DriveMap& map);

// For each root, 4 for a directory on a removable block device, 8 for one on a network file
// system, else 0: one read of the mount table for all of them.
std::vector<std::uint8_t> drive_kinds(const std::vector<std::string>& roots);

// Whether a mount table file system type is a network one.
bool is_remote_fs_type(std::string_view type);

// The profile section "Devices": COM1-COM4 and LPT1-LPT3 mapped to host paths.
std::map<std::string, std::string> configured_devices(platform::Profile& profile);

} // namespace host
