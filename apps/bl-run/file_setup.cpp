#include "apps/bl-run/file_setup.h"

#include "apps/bl-run/transcript.h"
#include "browser/entry_text.h"
#include "host/host_services.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bl_run {

namespace {

// Whether the text holds a control character (below 0x20, or 0x7F), eight bytes at a time.
bool has_control(std::string_view text)
{
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    std::size_t i = 0;
    for (std::uint64_t w = 0; i + 8 <= text.size(); i += 8) {
        std::memcpy(&w, text.data() + i, 8);
        // A byte below 0x20 (its high bit clear), or one equal to 0x7F.
        const std::uint64_t below = (w - Ones * 0x20) & ~w & Highs;
        const std::uint64_t x = w ^ (Ones * 0x7F);
        if (below | ((x - Ones) & ~x & Highs)) return true;
    }
    return std::any_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

} // namespace

void print_listing(browser::Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs,
                   const script::IntlSettings& intl, std::ostream& out)
{
    browser::refresh_listing(listing, fs, dialogs, platform::Owner::MainWindow);
    // The lines go out in writes of about 64 KiB: a large directory prints a line per entry,
    // and one buffer reused keeps the memory it touches small.
    constexpr std::size_t Chunk = 64 * 1024;
    std::string text;
    text.reserve(Chunk + 1024);
    const bool long_view = listing.display_type == browser::DisplayType::Long;
    const std::vector<std::uint32_t>& index = listing.index;
    for (std::size_t i = 0; i < index.size(); ++i) {
        // Display order visits the records and their names out of memory order: they are asked
        // for a few lines ahead, so that the memory is there when the line is written.
        if (i + 16 < index.size()) __builtin_prefetch(&listing.records[index[i + 16]]);
        if (i + 8 < index.size()) __builtin_prefetch(listing.records[index[i + 8]].name.data());
        browser::FileRecord& record = listing.records[index[i]];
        if (long_view) browser::read_details(listing, record);
        text += "ENTRY ";
        const std::size_t start = text.size();
        browser::append_entry_text(text, listing, record, intl);
        // Most names hold no control characters: those are written as they are.
        if (has_control(std::string_view(text).substr(start))) {
            const std::string entry = escape(std::string_view(text).substr(start));
            text.replace(start, std::string::npos, entry);
        }
        text += '\n';
        if (text.size() >= Chunk) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace bl_run
