/*
 * Chooses the greeting's text and the box around it. The caller owns the GreetingRandom, whose
 * state carries over from one box to the next.
 */
#include "blanker/greeting.h"

#include "blanker/blanker_strings.h"

#include <algorithm>

namespace blanker {

int GreetingRandom::next()
{
    // Unsigned arithmetic wraps at 32 bits by definition. From state 1 the new state is 2745024,
    // and the number returned is 41.
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
}

std::string greeting_text(std::string_view profile_value)
{
    profile_value = profile_value.substr(0, std::min<std::size_t>(profile_value.size(), 30));
    if (profile_value.empty() || profile_value == " ") return msg::load(msg::VersionText);
    return std::string(profile_value);
}

Rect greeting_box(int screen_width, int screen_height, std::size_t greeting_length, int char_width,
                  int char_height, GreetingRandom& random)
{
    const std::size_t k = std::max(greeting_length, msg::load(msg::PressAnyKey).size()) + 4;
    Rect box;
    box.width = static_cast<int>(k) * char_width;
    box.height = 4 * char_height;
    // Separate statements fix the order of the draws. Both are made even if an axis has no room,
    // so each box uses up two numbers.
    const int r1 = random.next();
    const int r2 = random.next();
    const int free_w = screen_width - box.width;
    const int free_h = screen_height - box.height;
    // mod 0 has no value: with no room left the box starts at the edge
    box.x = free_w > 0 ? r1 % free_w : 0;
    box.y = free_h > 0 ? r2 % free_h : 0;
    return box;
}

} // namespace blanker
