#include "script/intl_settings.h"

#include "platform/profile.h"
#include "script/messages.h"

namespace script {

IntlSettings read_intl(platform::Profile& profile)
{
    IntlSettings s;
    s.date_order = platform::get_profile_int(profile, "intl", "iDate", 0);
    s.time_format = platform::get_profile_int(profile, "intl", "iTime", 0);
    std::string sep = profile.get_string("intl", "sDate", "/");
    s.date_separator = sep.empty() ? '\0' : sep[0];
    sep = profile.get_string("intl", "sTime", ":");
    s.time_separator = sep.empty() ? '\0' : sep[0];
    s.am = profile.get_string("intl", "s1159", "AM").substr(0, 4);
    s.pm = profile.get_string("intl", "s2359", "PM").substr(0, 4);
    s.day_names = msg::load(msg::DayNames);
    return s;
}

} // namespace script
