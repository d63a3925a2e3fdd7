// The clock's modes, their tick periods and the 24-character clock text.
#pragma once
#include "platform/clock.h"
#include "script/intl_settings.h"

#include <string>

namespace blanker {

enum class ClockMode { Version = 0, Seconds = 1, Minutes = 2 };

// "DspType": 0, 1 or 2; any other value gives the version text.
ClockMode clock_mode_from(int dsp_type);
ClockMode next_mode(ClockMode mode);
// The tick period P in seconds: 60, 1 or 15.
int tick_period(ClockMode mode);

// Day, date and time as the clock shows them in the Seconds and Minutes modes, always 24
// characters: "Wed 12/23/26  7:05:09 PM".
std::string clock_text(const platform::LocalTime& t, const script::IntlSettings& intl, ClockMode mode);

} // namespace blanker
