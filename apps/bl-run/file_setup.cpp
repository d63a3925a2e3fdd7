#include "apps/bl-run/file_setup.h"

#include "apps/bl-run/transcript.h"
#include "browser/entry_text.h"
#include "host/host_services.h"

#include <algorithm>

namespace blrun {

void print_listing(browser::Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs,
                   const script::IntlSettings& intl, std::ostream& out)
{
    browser::refresh_listing(listing, fs, dialogs, platform::Owner::MainWindow);
    // One write for all the lines: a large directory prints a line per entry.
    std::string text;
    const bool long_view = listing.display_type == browser::DisplayType::Long;
    for (std::uint32_t number : listing.index) {
        if (long_view) browser::read_details(listing, listing.records[number]);
        text += "ENTRY ";
        const std::string entry = browser::entry_text(listing, listing.records[number], intl);
        // Most names hold no control characters: those are written as they are.
        const bool plain = std::none_of(entry.begin(), entry.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == 0x7F;
        });
        text += plain ? entry : escape(entry);
        text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace blrun
