// The clock window's size and place, from the display font, the screen and "ClkPosx"/"ClkPosy".
#pragma once

namespace blanker {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct ClockGeometry {
    Rect window;          // the window with its border, at its computed place
    int free_width = 0;   // screen width - window width
    int free_height = 0;  // screen height - window height
    int border_x = 1, border_y = 1;
};

// Client area 25 characters wide and one character plus one pixel high, one border on each
// side; x = posx * free width / 1000 and y likewise, each position clamped to 0-1000.
ClockGeometry clock_geometry(int char_width, int char_height, int border_x, int border_y,
                             int screen_width, int screen_height, int posx, int posy);

// Where a moved clock is remembered: the new client position less the border, compared as
// an unsigned number with the free width (or height) and replaced by it when larger, so a
// clock dragged past the left or top edge comes back at the right or bottom edge.
int remembered_position(int client_position, int border, int free_extent);

} // namespace blanker
