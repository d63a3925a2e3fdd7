#include "apps/bl-run/file_setup.h"

#include "apps/bl-run/transcript.h"
#include "browser/entry_text.h"
#include "host/host_services.h"

namespace blrun {

void print_listing(browser::Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs,
                   const script::IntlSettings& intl, std::ostream& out)
{
    browser::refresh_listing(listing, fs, dialogs, platform::Owner::MainWindow);
    // One write for all the lines: a large directory prints a line per entry.
    std::string text;
    for (std::uint32_t number : listing.index) {
        text += "ENTRY ";
        text += escape(browser::entry_text(listing, listing.records[number], intl));
        text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace blrun
