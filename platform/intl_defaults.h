// What the profile section "intl" falls back on for a key it lacks: the system's own values
// (month-day-year with "/", the 12-hour clock with ":", "AM" and "PM"), or those the user's
// locale gives, derived from its date and time formats as the host reads them.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The defaults of iDate, iTime, sDate, sTime, s1159 and s2359, as the profile would hold them.
struct IntlDefaults {
    int date_order = 0;               // iDate: 0 month-day-year, 1 day-month-year, 2 year-month-day
    int time_format = 0;              // iTime: 0 the 12-hour clock, 1 the 24-hour clock
    std::string date_separator = "/"; // sDate
    std::string time_separator = ":"; // sTime
    std::string am = "AM";            // s1159
    std::string pm = "PM";            // s2359
};

// A locale's date format, time format and the texts of its two half days (strftime's %x, %X
// and %p of the locale, in UTF-8; empty texts where it has none).
struct LocaleFormats {
    std::string date_format;
    std::string time_format;
    std::string am;
    std::string pm;
};

// The defaults a locale's formats give:
// - iDate by the order of the first day (%d, %e), month (%m, %b, %B, %h) and year (%y, %Y,
//   %C, %G, %g) of the date format (%D is %m/%d/%y, %F %Y-%m-%d): year first 2, day before
//   month 1, else 0;
// - sDate the character right after the first of those fields, when it is an ASCII
//   punctuation character ("%d.%m.%Y" gives "."), else "/";
// - iTime 1 when the time format's hour is %H or %k (%T, %R), 0 when it is %I or %l (%r);
// - sTime the ASCII punctuation character right after the hour, else ":";
// - s1159 and s2359 the locale's half-day texts, or "AM" and "PM" when it has none.
// A format without one of the fields keeps the system's value for it.
IntlDefaults intl_defaults_from(const LocaleFormats& formats);

// The locale that decides dates and times, by the environment's precedence: LC_ALL when set
// and not empty, else LC_TIME, else LANG, else "C". Each argument may be null.
std::string time_locale_name(const char* lc_all, const char* lc_time, const char* lang);

// The C locale in any of its names (C, POSIX, C.UTF-8, C.utf8): the system's own defaults stand.
bool is_c_locale(std::string_view name);

} // namespace platform
