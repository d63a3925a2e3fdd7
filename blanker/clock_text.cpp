#include "blanker/clock_text.h"

namespace blanker {

ClockMode clock_mode_from(int dsp_type)
{
    switch (dsp_type) {
    case 1: return ClockMode::Seconds;
    case 2: return ClockMode::Minutes;
    default: return ClockMode::Version;
    }
}

ClockMode next_mode(ClockMode mode) { return clock_mode_from((static_cast<int>(mode) + 1) % 3); }

int tick_period(ClockMode mode)
{
    switch (mode) {
    case ClockMode::Seconds: return 1;
    case ClockMode::Minutes: return 15;
    case ClockMode::Version: break;
    }
    return 60;
}

namespace {

// Two digits; with leading_blank a blank stands for a leading zero.
void put2(std::string& out, int value, bool leading_blank)
{
    value %= 100;
    out += (value < 10 && leading_blank) ? ' ' : static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// A separator missing from the profile ("sDate=") keeps its place as a blank, so the text
// keeps its 24 characters.
char separator(char c) { return c == '\0' ? ' ' : c; }

} // namespace

std::string clock_text(const platform::LocalTime& t, const script::IntlSettings& intl, ClockMode mode)
{
    std::string out;
    out.reserve(24);
    const std::size_t day = static_cast<std::size_t>(t.weekday % 7) * 3;
    std::string name = intl.day_names.size() >= day + 3 ? intl.day_names.substr(day, 3) : std::string();
    name.resize(3, ' ');
    out += name;
    out += ' ';

    int fields[3];
    const int year = t.year % 100;
    switch (intl.date_order) {
    case 0: fields[0] = t.month, fields[1] = t.day, fields[2] = year; break;
    case 1: fields[0] = t.day, fields[1] = t.month, fields[2] = year; break;
    default: fields[0] = year, fields[1] = t.month, fields[2] = t.day; break;
    }
    const char dsep = separator(intl.date_separator);
    put2(out, fields[0], true);
    out += dsep;
    put2(out, fields[1], false);
    out += dsep;
    put2(out, fields[2], false);
    out += ' ';

    const bool h24 = intl.time_format == 1;
    int hour = t.hour;
    if (!h24) {
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    const char tsep = separator(intl.time_separator);
    put2(out, hour, true);
    out += tsep;
    put2(out, t.minute, false);
    if (mode == ClockMode::Seconds) {
        out += tsep;
        put2(out, t.second, false);
    } else {
        out += "   ";
    }
    out += ' ';
    if (h24) {
        out += "  ";
    } else {
        std::string suffix = (t.hour < 12 ? intl.am : intl.pm).substr(0, 2);
        suffix.resize(2, ' ');
        out += suffix;
    }
    return out;
}

} // namespace blanker
