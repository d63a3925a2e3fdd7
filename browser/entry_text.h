// The text of a listed entry as the file list draws it, SHORT or LONG, and the part of it that
// is drawn emphasised.
#pragma once
#include "browser/listing.h"
#include "script/intl_settings.h"

#include <optional>
#include <string>

namespace browser {

// Lengths and positions here are display columns (platform/text_columns.h).

// A blank and the name, padded with blanks to 14 columns; a longer name stays whole.
std::string short_entry_text(const FileRecord& record);
// The same appended to out.
void append_short_entry_text(std::string& out, const FileRecord& record);

// The 42-column line: name and extension, size or "<DIR>", date and time in the
// international settings. A name that does not fit 8.3 is written whole and widens the line
// after it; a size of nine digits or more gets a blank before it and widens it too. An entry
// whose details are not read yet shows its name and blanks.
std::string long_entry_text(const FileRecord& record, const script::IntlSettings& intl);

// The text for the listing's display type; "" for PCX.
std::string entry_text(const Listing& listing, const FileRecord& record, const script::IntlSettings& intl);
// The same appended to out: a listing written line after line makes no string per entry.
void append_entry_text(std::string& out, const Listing& listing, const FileRecord& record,
                       const script::IntlSettings& intl);

// Column positions, first to last inclusive.
struct TextRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const TextRange&) const = default;
};

// LONG: the columns of the chosen sort key's field (the root, or a name written whole; the
// extension, or the KIND key within a name written whole; the digits of the size; the date and
// time); SHORT: a directory's name. Nothing otherwise.
std::optional<TextRange> emphasis(const Listing& listing, const FileRecord& record);

} // namespace browser
