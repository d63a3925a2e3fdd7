// Starting a timer at a chosen moment of the monotonic clock's second. Qt's usual (coarse)
// timers move their expiry to a round boundary of that clock within 5% of the interval, so a
// timer of 1 s started 40 ms into a second fires at the full second, 40 ms early; a test that
// starts there sees a timer that ends early every time, not by chance.
#pragma once
#include <chrono>
#include <thread>

namespace testing_support {

// Returns once the monotonic clock stands at the given millisecond within its second.
inline void wait_for_phase(int millisecond)
{
    using namespace std::chrono;
    for (;;) {
        const long long now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        const int phase = static_cast<int>(now % 1000);
        const int ahead = (millisecond - phase + 1000) % 1000;
        if (ahead == 0) return;
        // Sleep most of the way, then watch the last milliseconds closely.
        if (ahead > 3) std::this_thread::sleep_for(milliseconds(ahead - 3));
        else std::this_thread::sleep_for(microseconds(100));
    }
}

} // namespace testing_support
