// The greeting box of the blanked screen: its text and where it goes each minute.
#pragma once
#include "blanker/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace blanker {

// The pseudo-random numbers 0-32767 that place the box: a 32-bit state starting at 1,
// state = state * 214013 + 2531011, the number being the high 16 bits AND 7FFFh.
class GreetingRandom {
public:
    int next();

private:
    std::uint32_t m_state = 1;
};

// "Greeting" as read from the profile, cut to 30 characters; empty or a single blank gives
// the version text.
std::string greeting_text(std::string_view profile_value);

// The box: max(greeting length, length of "Press Any Key") + 4 characters wide, four lines
// high, at (r1 mod free width, r2 mod free height) of the screen. A screen too small for the
// box puts it at 0 on that axis.
Rect greeting_box(int screen_width, int screen_height, std::size_t greeting_length, int char_width,
                  int char_height, GreetingRandom& random);

} // namespace blanker
