// bl-run's drives and directory listing: the --drive table, the file service of the run and
// the --print-listing lines.
#pragma once
#include "browser/listing.h"
#include "host/drive_options.h"
#include "script/intl_settings.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace platform { class Profile; }

namespace bl_run {

// --drive L=DIR and the file service of the run.
using host::add_drive_option;
using host::make_file_system;

// Refreshes the listing of the current drive and directory and prints "ENTRY <text>" per entry
// in display order, the text as the file list draws it.
void print_listing(browser::Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs,
                   const script::IntlSettings& intl, std::ostream& out);

} // namespace bl_run
