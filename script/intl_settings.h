// The international settings of the profile section "intl", as the main window reads them.
#pragma once
#include <string>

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

IntlSettings read_intl(platform::Profile& profile);

} // namespace script
