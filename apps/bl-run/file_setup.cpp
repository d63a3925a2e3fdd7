#include "apps/bl-run/file_setup.h"

#include "apps/bl-run/transcript.h"
#include "browser/entry_text.h"
#include "host/host_services.h"

namespace blrun {

void print_listing(browser::Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs,
                   const script::IntlSettings& intl, std::ostream& out)
{
    browser::refresh_listing(listing, fs, dialogs, platform::Owner::MainWindow);
    for (std::uint32_t number : listing.index)
        out << "ENTRY " << escape(browser::entry_text(listing, listing.records[number], intl)) << "\n";
}

} // namespace blrun
