// Tick count and local date and time.
#pragma once
#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 1980;  // full year
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int weekday = 2;  // 0 Sunday .. 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 32 bits.
    virtual std::uint32_t tick_count() = 0;
    virtual LocalTime local_time() = 0;
};

} // namespace platform
