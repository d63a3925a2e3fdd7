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

std::string clock_text(const platform::LocalTime& t, const script::IntlSettings& intl, ClockMode mode)
{
    // A separator missing from the profile ("sDate=") keeps its place as a blank, so the text
    // keeps its 24 characters. The clock shows the 24-hour clock only for iTime 1.
    auto separator = [](char c) { return c == '\0' ? ' ' : c; };
    script::DayDateTimeStyle style;
    style.clock = intl.time_format == 1 ? script::HourClock::TwentyFour : script::HourClock::Twelve;
    style.seconds = mode == ClockMode::Seconds;
    style.date_separator = separator(intl.date_separator);
    style.time_separator = separator(intl.time_separator);
    return script::day_date_time_text(t, intl, style);
}

} // namespace blanker
