#include "browser/entry_text.h"

#include "platform/text_columns.h"
#include "platform/utf8_text.h"

namespace browser {

namespace {

using platform::pad_to_columns;
using platform::text_columns;

// Widths and positions are display columns: a name of wide characters takes two columns for
// each, one with combining marks none for the marks, as a fixed-pitch font shows them.
constexpr std::size_t ShortWidth = 14;
constexpr std::size_t NameColumns = 14; // positions 0-13: blank, root, blank, extension
constexpr std::size_t RootColumns = 8;  // positions 1-8
constexpr std::size_t ExtensionAt = 10; // the dot and up to 3 characters, positions 10-13
constexpr std::size_t SizeAt = 14;      // positions 14-22
constexpr std::size_t SizeColumns = 9;
constexpr std::size_t DateAt = 25;      // date and time, positions 25-41
constexpr std::size_t TimeEnd = 41;

struct NameParts {
    std::string_view root;
    std::string_view extension; // from the first dot on; empty without one
};

NameParts parts_of(std::string_view name)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// 8.3 by the listing's own split: up to 8 columns before the first dot, up to 3 after it.
bool fits_8_3(std::string_view name)
{
    const NameParts p = parts_of(name);
    return text_columns(p.root) <= RootColumns && text_columns(p.extension) <= NameColumns - ExtensionAt;
}

struct LongLayout {
    bool whole_name = false;    // the name does not fit 8.3 and is written whole
    std::size_t name_extra = 0; // widening of the name columns
    std::size_t size_extra = 0; // widening of the size columns
    std::size_t size_length = 0;
};

std::string size_text(const FileRecord& record)
{
    return record.is_directory() ? std::string("<DIR>") : std::to_string(record.size);
}

LongLayout layout_of(const FileRecord& record, std::size_t size_length)
{
    LongLayout l;
    l.size_length = size_length;
    l.whole_name = !fits_8_3(record.name);
    if (l.whole_name) {
        // blank, the whole name, one blank
        const std::size_t needed = text_columns(record.name) + 2;
        l.name_extra = needed > NameColumns ? needed - NameColumns : 0;
    }
    // Up to eight digits keep their columns; a longer size gets a blank before it, so that it
    // never runs into the extension.
    if (!record.is_directory() && size_length >= SizeColumns) l.size_extra = size_length + 1 - SizeColumns;
    return l;
}

// The dot and the characters of the KIND key (up to 3 bytes after the first dot from the
// second character on) within a name written whole, in columns; none without a key.
std::optional<TextRange> kind_key_columns(std::string_view name)
{
    const std::size_t dot = name.size() > 1 ? name.find('.', 1) : std::string_view::npos;
    if (dot == std::string_view::npos || dot + 1 >= name.size()) return std::nullopt;
    std::size_t end = dot + 1;
    // Every character a byte of the key belongs to.
    while (end < name.size() && end < dot + 4) end += platform::char_at(name, end).length;
    const std::size_t first = 1 + text_columns(name.substr(0, dot));
    const std::size_t columns = text_columns(name.substr(dot, end - dot));
    return TextRange{first, first + columns - 1};
}

} // namespace

std::string short_entry_text(const FileRecord& record)
{
    std::string text;
    append_short_entry_text(text, record);
    return text;
}

void append_short_entry_text(std::string& out, const FileRecord& record)
{
    out += ' ';
    out += record.name;
    const std::size_t columns = 1 + text_columns(record.name);
    if (columns < ShortWidth) out.append(ShortWidth - columns, ' ');
}

std::string long_entry_text(const FileRecord& record, const script::IntlSettings& intl)
{
    const std::string size = size_text(record);
    const LongLayout l = layout_of(record, size.size());
    std::string text = " ";
    if (!l.whole_name) {
        const NameParts p = parts_of(record.name);
        text += p.root;
        pad_to_columns(text, ExtensionAt);
        text += p.extension;
    } else {
        text += record.name;
    }
    pad_to_columns(text, NameColumns + l.name_extra);
    // Details not read yet (the view reads them for the entries it shows): blank until then.
    if (!record.details) {
        pad_to_columns(text, TimeEnd + 1 + l.name_extra);
        return text;
    }

    text.append(SizeColumns + l.size_extra - size.size(), ' ');
    text += size;
    text += "  ";

    const int year = 1980 + (record.date >> 9);
    const int month = (record.date >> 5) & 0x0F;
    const int day = record.date & 0x1F;
    // An empty sDate or sTime writes the usual separator, as "datetime" does.
    script::put_intl_date(text, intl, year, month, day, script::date_separator_of(intl));
    text += "  ";

    const int hour = record.time >> 11;
    const int minute = (record.time >> 5) & 0x3F;
    const bool twelve = intl.time_format == 0;
    script::put_intl_hour_minute(text, hour, minute, twelve ? script::HourClock::Twelve : script::HourClock::TwentyFour,
                                 script::time_separator_of(intl));
    if (twelve) text += script::half_day_mark(intl, hour);
    else text += "  ";
    return text;
}

std::string entry_text(const Listing& listing, const FileRecord& record, const script::IntlSettings& intl)
{
    std::string text;
    append_entry_text(text, listing, record, intl);
    return text;
}

void append_entry_text(std::string& out, const Listing& listing, const FileRecord& record,
                       const script::IntlSettings& intl)
{
    switch (listing.display_type) {
    case DisplayType::Short: append_short_entry_text(out, record); break;
    case DisplayType::Long: out += long_entry_text(record, intl); break;
    case DisplayType::Pcx: break;
    }
}

std::optional<TextRange> emphasis(const Listing& listing, const FileRecord& record)
{
    if (listing.display_type == DisplayType::Short) {
        // A directory's name, every character of it.
        if (!record.is_directory()) return std::nullopt;
        return TextRange{1, std::max<std::size_t>(1, text_columns(record.name))};
    }
    if (listing.display_type != DisplayType::Long) return std::nullopt;
    const LongLayout l = layout_of(record, size_text(record).size());
    const std::size_t n = l.name_extra;
    const std::size_t s = l.size_extra;
    switch (listing.requested_sort) {
    case SortOrder::Size: {
        // Exactly the digits (or "<DIR>"), however many there are.
        const std::size_t last = SizeAt + n + SizeColumns + s - 1;
        return TextRange{last + 1 - l.size_length, last};
    }
    case SortOrder::Kind:
        if (l.whole_name) return kind_key_columns(record.name);
        return TextRange{ExtensionAt, NameColumns - 1};
    case SortOrder::Date: return TextRange{DateAt + n + s, TimeEnd + n + s};
    case SortOrder::Name:
    default:
        if (l.whole_name) return TextRange{1, std::max<std::size_t>(1, text_columns(record.name))};
        return TextRange{1, RootColumns};
    }
}

} // namespace browser
