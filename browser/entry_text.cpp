/*
 * Builds the line for one entry and finds the range of it to emphasise. long_entry_text and
 * emphasis both take their column shifts from layout_of, so text and range stay aligned when a
 * long name or size widens the line. Each record is laid out by itself, so a widened line doesn't
 * shift its neighbours.
 */
#include "browser/entry_text.h"

namespace browser {

namespace {

constexpr std::size_t ShortWidth = 14;
constexpr std::size_t NameColumns = 14;  // positions 0-13: blank, root, blank, extension
constexpr std::size_t SizeColumns = 9;   // positions 14-22

struct LongLayout {
    std::size_t name_extra = 0; // widening of the name columns
    std::size_t size_extra = 0; // widening of the size columns
};

// 8.3 by the listing's own split: up to 8 characters before the first dot, up to 3 after it.
bool fits_8_3(std::string_view name)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return name.size() <= 8;
    // Later dots count as part of the extension: "a.b.c" fits, with three characters after the
    // first dot, while "archive.tar.gz" has six and doesn't.
    return dot <= 8 && name.size() - dot - 1 <= 3;
}

std::string size_text(const FileRecord& record) { return std::to_string(record.size); }

LongLayout layout_of(const FileRecord& record)
{
    LongLayout l;
    if (!fits_8_3(record.name)) {
        // blank, the whole name, one blank
        const std::size_t needed = record.name.size() + 2;
        // A 16-character name needs 18 columns and widens the line by 4. A misfit such as "a.html"
        // needs only 8 and widens nothing, so zero here doesn't mean that the name fits 8.3.
        l.name_extra = needed > NameColumns ? needed - NameColumns : 0;
    }
    if (!record.is_directory()) {
        // Up to nine digits keep their columns; a longer size gets a blank before it.
        const std::size_t digits = size_text(record).size();
        // Ten digits give 10 + 1 - 9 = 2, an 11-column field with one blank in front.
        if (digits > SizeColumns) l.size_extra = digits + 1 - SizeColumns;
    }
    return l;
}

} // namespace

std::string short_entry_text(const FileRecord& record)
{
    std::string text = " " + record.name;
    if (text.size() < ShortWidth) text.resize(ShortWidth, ' ');
    return text;
}

std::string long_entry_text(const FileRecord& record, const script::IntlSettings& intl)
{
    const LongLayout l = layout_of(record);
    std::string text(NameColumns + l.name_extra, ' ');
    const std::string_view name = record.name;
    if (l.name_extra == 0 && fits_8_3(name)) {
        const std::size_t dot = name.find('.');
        const std::string_view root = name.substr(0, dot);
        text.replace(1, root.size(), root);
        // The extension is placed with its dot, so its four characters at most end at column 13
        // and the line keeps its allocated length.
        if (dot != std::string_view::npos) text.replace(10, name.size() - dot, name.substr(dot));
    } else {
        text.replace(1, name.size(), name);
    }

    std::string size_field(SizeColumns + l.size_extra, ' ');
    const std::string digits = record.is_directory() ? std::string("<DIR>") : size_text(record);
    size_field.replace(size_field.size() - digits.size(), digits.size(), digits);
    text += size_field;
    text += "  ";

    // The date packs years since 1980, month and day into 7, 4 and 5 bits: 0x58B1 gives 44, 5 and
    // 17.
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
    switch (listing.display_type) {
    case DisplayType::Short: return short_entry_text(record);
    case DisplayType::Long: return long_entry_text(record, intl);
    case DisplayType::Pcx: break;
    }
    return {};
}

std::optional<TextRange> emphasis(const Listing& listing, const FileRecord& record)
{
    if (listing.display_type == DisplayType::Short) {
        if (!record.is_directory()) return std::nullopt;
        // The leading blank puts the name's last character at index size(), so the inclusive end
        // needs no adjustment: a 20-character name ends at 20.
        return TextRange{0, std::max<std::size_t>(12, record.name.size())};
    }
    if (listing.display_type != DisplayType::Long) return std::nullopt;
    const LongLayout l = layout_of(record);
    const std::size_t n = l.name_extra;
    const std::size_t s = l.size_extra;
    switch (listing.requested_sort) {
    case SortOrder::Size: return TextRange{16 + n, 23 + n + s};
    case SortOrder::Kind: return TextRange{9, 13 + n};
    // 14 name columns, 9 size columns and 2 blanks put the date at 25; the range runs on through
    // the time.
    case SortOrder::Date: return TextRange{25 + n + s, 41 + n + s};
    case SortOrder::Name:
    default: return TextRange{0, 7 + n};
    }
}

} // namespace browser
