// A listing of ENTRIES plain files ("F0000000.TXT" ...) for the file-list benchmarks.
#pragma once
#include "browser/listing.h"

#include <cstdint>
#include <cstdio>

namespace bench {

// Expects an empty listing: the index values count from 0 and so match the record positions only
// then.
inline void fill_listing(browser::Listing& listing, std::size_t entries, browser::DisplayType type)
{
    listing.display_type = type;
    listing.allocated = true;
    for (std::size_t n = 0; n < entries; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "F%07zu.TXT", n);
        listing.records.push_back(browser::FileRecord{0, 0x6000, 0x1421, n * 17, name, 0});
        listing.index.push_back(static_cast<std::uint32_t>(n));
    }
    // "F0000000.TXT" has 12 characters: the F, seven digits, the dot and three letters. That holds
    // up to 10,000,000 entries.
    listing.longest_name = 12;
    listing.column_width = type == browser::DisplayType::Short ? 12 : browser::LongColumnWidth;
}

} // namespace bench
