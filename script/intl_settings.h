// The international settings of the profile section "intl", as the main window reads them,
// and the one writer of dates and times with them.
#pragma once
#include "platform/clock.h"
#include "platform/intl_defaults.h"

#include <string>
#include <string_view>

namespace platform { class Profile; }

namespace script {

struct IntlSettings {
    int date_order = 0;    // iDate: 0 month-day-year, 1 day-month-year, else year-month-day
    int time_format = 0;   // iTime: 0 the 12-hour clock, else the 24-hour clock
    char date_separator = '/';
    char time_separator = ':';
    std::string am = "AM"; // s1159, at most 4 characters
    std::string pm = "PM"; // s2359, at most 4 characters
    std::string day_names = "SunMonTueWedThuFriSat";
};

// The settings of the profile; a key it lacks takes its value from defaults (the system's own,
// or those of the user's locale as the host reads them).
IntlSettings read_intl(platform::Profile& profile, const platform::IntlDefaults& defaults = {});

// The separators a date or time text writes: the setting's, or the usual "/" and ":" when the
// profile leaves it empty, so that no NUL byte gets into a text.
constexpr char date_separator_of(const IntlSettings& intl) { return intl.date_separator ? intl.date_separator : '/'; }
constexpr char time_separator_of(const IntlSettings& intl) { return intl.time_separator ? intl.time_separator : ':'; }

enum class Lead { Blank, Zero };
enum class HourClock { Twelve, TwentyFour };

// The last two digits of a number from 0; Lead::Blank puts a blank for a leading zero.
void put_two_digits(std::string& out, int value, Lead lead);

// The date in iDate's order, two digits a field (the year by its last two), a blank for the
// first field's leading zero, the fields joined by separator: " 3/09/91".
void put_intl_date(std::string& out, const IntlSettings& intl, int year, int month, int day, char separator);

// The hour (on the 12-hour clock modulo 12, 0 shown as 12) with a blank for a leading zero,
// separator and the minutes: " 1:05".
void put_intl_hour_minute(std::string& out, int hour, int minute, HourClock clock, char separator);

// The first two columns of s1159 (hours 0-11) or of s2359 (hours 12-23), whole characters only;
// fewer when the setting is shorter.
std::string_view half_day_mark(const IntlSettings& intl, int hour);

// How a caller writes the day, date and time text: which clock iTime selects for it, whether
// the seconds show, and the separators it puts (an empty sDate or sTime stands for what the
// caller chooses).
struct DayDateTimeStyle {
    HourClock clock = HourClock::Twelve;
    bool seconds = true;
    char date_separator = '/';
    char time_separator = ':';
};

// The weekday's three letters, blank, date, blank, hour and minutes, the seconds (or three
// blanks), blank and the half-day mark padded to two (two blanks on the 24-hour clock):
// always 24 characters, "Sat  3/09/91  1:05:09 PM".
std::string day_date_time_text(const platform::LocalTime& t, const IntlSettings& intl, const DayDateTimeStyle& style);

} // namespace script
