/*
 * Converts a position in thousandths of the free space to pixels, and brings a moved window's
 * position back into that space.
 */
#include "blanker/geometry.h"

#include <algorithm>
#include <cstdint>

namespace blanker {

ClockGeometry clock_geometry(int char_width, int char_height, int border_x, int border_y,
                             int screen_width, int screen_height, int posx, int posy)
{
    ClockGeometry g;
    g.border_x = border_x;
    g.border_y = border_y;
    g.window.width = 25 * char_width + 2 * border_x;
    g.window.height = char_height + 1 + 2 * border_y;
    g.free_width = screen_width - g.window.width;
    g.free_height = screen_height - g.window.height;
    posx = std::clamp(posx, 0, 1000);
    posy = std::clamp(posy, 0, 1000);
    // With 8-pixel characters, border 1 and a 640-pixel screen, the width is 202 and the free
    // width 438, so posx 500 gives x = 219.
    g.window.x = static_cast<int>(static_cast<std::int32_t>(posx * g.free_width) / 1000);
    g.window.y = static_cast<int>(static_cast<std::int32_t>(posy * g.free_height) / 1000);
    return g;
}

int remembered_position(int client_position, int border, int free_extent)
{
    const int p = client_position - border;
    // A client position of 0 with border 1 makes p = -1, which as unsigned is 4294967295, so
    // free_extent is returned.
    if (static_cast<std::uint32_t>(p) > static_cast<std::uint32_t>(free_extent)) return free_extent;
    return p;
}

} // namespace blanker
