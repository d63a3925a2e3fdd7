// bl-run's drives and directory listing: the --drive table, the file service of the run and
// the --print-listing lines.
#pragma once
#include "browser/listing.h"
#include "host/host_drives.h"
#include "host/host_file_system.h"
#include "script/intl_settings.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace platform { class Profile; }

namespace blrun {

// Adds one --drive L=DIR to the table; false with a reason when it is unusable.
bool add_drive_option(std::string_view text, host::DriveMap& drives, std::string& error);

// The file service: exactly the drives given, or else the profile's section "Drives" (C = home
// and Z = / when it has none). Fails with a reason when a given drive's directory is missing.
std::unique_ptr<host::HostFileSystem> make_file_system(platform::Profile& profile, const host::DriveMap& given,
                                                       std::string& error);

// Refreshes the listing of the current drive and directory and prints "ENTRY <text>" per entry
// in display order, the text as the file list draws it.
void print_listing(browser::Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs,
                   const script::IntlSettings& intl, std::ostream& out);

} // namespace blrun
