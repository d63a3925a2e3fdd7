/*
 * Reads the international settings and writes dates and times in fixed-width fields. The small
 * writers append to the caller's string, and day_date_time_text chains them into one line. It
 * takes clock and separators from its style argument, and only date order, day names and half-day
 * marks from the settings.
 */
#include "script/intl_settings.h"

#include "platform/profile.h"
#include "platform/text_columns.h"
#include "platform/utf8_text.h"
#include "script/messages.h"

namespace script {

IntlSettings read_intl(platform::Profile& profile, const platform::IntlDefaults& defaults)
{
    IntlSettings s;
    s.date_order = platform::get_profile_int(profile, "intl", "iDate", defaults.date_order);
    s.time_format = platform::get_profile_int(profile, "intl", "iTime", defaults.time_format);
    std::string sep = profile.get_string("intl", "sDate", defaults.date_separator);
    // Only the first byte counts; an empty setting is kept as NUL, which date_separator_of turns
    // into "/".
    s.date_separator = sep.empty() ? '\0' : sep[0];
    sep = profile.get_string("intl", "sTime", defaults.time_separator);
    s.time_separator = sep.empty() ? '\0' : sep[0];
    // Room for 4 bytes, never ending inside a character ("午前" keeps its first).
    s.am = std::string(platform::cut_at_char(profile.get_string("intl", "s1159", defaults.am), 4));
    s.pm = std::string(platform::cut_at_char(profile.get_string("intl", "s2359", defaults.pm), 4));
    s.day_names = msg::load(msg::DayNames);
    return s;
}

void put_two_digits(std::string& out, int value, Lead lead)
{
    // Years come in whole: 1991 becomes 91. A negative value would give characters that are not
    // digits.
    value %= 100;
    out += (value < 10 && lead == Lead::Blank) ? ' ' : static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

void put_intl_date(std::string& out, const IntlSettings& intl, int year, int month, int day, char separator)
{
    int fields[3];
    switch (intl.date_order) {
    case 0: fields[0] = month, fields[1] = day, fields[2] = year; break;
    case 1: fields[0] = day, fields[1] = month, fields[2] = year; break;
    default: fields[0] = year, fields[1] = month, fields[2] = day; break;
    }
    // Only the first field may start with a blank: year first, March 9, 2005 gives " 5/03/09".
    put_two_digits(out, fields[0], Lead::Blank);
    out += separator;
    put_two_digits(out, fields[1], Lead::Zero);
    out += separator;
    put_two_digits(out, fields[2], Lead::Zero);
}

void put_intl_hour_minute(std::string& out, int hour, int minute, HourClock clock, char separator)
{
    if (clock == HourClock::Twelve) {
        hour %= 12;
        // Noon and midnight both leave 0 here; 13 has become 1.
        if (hour == 0) hour = 12;
    }
    put_two_digits(out, hour, Lead::Blank);
    out += separator;
    put_two_digits(out, minute, Lead::Zero);
}

std::string_view half_day_mark(const IntlSettings& intl, int hour)
{
    // Two places of the clock text: a character that would not fit whole is left out.
    return platform::cut_at_columns(hour < 12 ? intl.am : intl.pm, 2);
}

std::string day_date_time_text(const platform::LocalTime& t, const IntlSettings& intl, const DayDateTimeStyle& style)
{
    std::string out;
    out.reserve(24);
    // Weekday 6 starts at 18, so it needs 21 bytes of names; when they are too short, three blanks
    // stand for the name.
    const std::size_t day = static_cast<std::size_t>(t.weekday % 7) * 3;
    const std::string_view name =
        intl.day_names.size() >= day + 3 ? std::string_view(intl.day_names).substr(day, 3) : std::string_view();
    out += name;
    out.append(3 - name.size(), ' ');
    out += ' ';
    put_intl_date(out, intl, t.year, t.month, t.day, style.date_separator);
    out += ' ';
    put_intl_hour_minute(out, t.hour, t.minute, style.clock, style.time_separator);
    if (style.seconds) {
        out += style.time_separator;
        put_two_digits(out, t.second, Lead::Zero);
    } else {
        // As wide as the separator and seconds, so the mark keeps its place.
        out += "   ";
    }
    out += ' ';
    if (style.clock == HourClock::Twelve) {
        const std::string_view mark = half_day_mark(intl, t.hour);
        out += mark;
        // Padding counts columns, not bytes, as a mark may hold multi-byte characters;
        // half_day_mark cuts at 2 columns, so the subtraction cannot wrap.
        out.append(2 - platform::text_columns(mark), ' ');
    } else {
        out += "  ";
    }
    return out;
}

} // namespace script
