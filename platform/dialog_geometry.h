// Where boxes and dialogs go and how big they are: dialog units, centring and the DEBUG
// dialog's first place, all in the display font's character cell.
#pragma once
#include "platform/dialogs.h"

namespace platform {

// The display font's average character width and height in pixels.
struct CharCell {
    int width = 8;
    int height = 16;
};

// A rectangle on the screen, in pixels; x and y are relative to the screen's top-left.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Dialog units: a horizontal unit is a quarter of the average character width, a vertical
// unit an eighth of the character height (rounded to the nearest pixel, as the dialog
// manager scales its templates).
constexpr int dialog_x(int units, CharCell cell) { return (units * cell.width + 2) / 4; }
constexpr int dialog_y(int units, CharCell cell) { return (units * cell.height + 4) / 8; }

constexpr ScreenRect dialog_rect(int x, int y, int width, int height, CharCell cell)
{
    return {dialog_x(x, cell), dialog_y(y, cell), dialog_x(width, cell), dialog_y(height, cell)};
}

// A box keeps its size and is moved to the middle of the screen (integer division).
constexpr ScreenRect centred(int width, int height, int screen_width, int screen_height)
{
    return {(screen_width - width) / 2, (screen_height - height) / 2, width, height};
}

// A window's frame moved inside an area (the part of a monitor that panels leave free): where
// it is larger than the area it stands at the area's top or left edge, so that its caption stays
// within reach; otherwise wholly inside.
constexpr ScreenRect keep_inside(ScreenRect frame, ScreenRect area)
{
    auto place = [](int at, int size, int start, int room) {
        if (size >= room || at < start) return start;
        return at + size > start + room ? start + room - size : at;
    };
    return {place(frame.x, frame.width, area.x, area.width), place(frame.y, frame.height, area.y, area.height),
            frame.width, frame.height};
}

// The size a window of a wanted size gets at first inside an area, with a frame of the given
// width and height around it: no larger than what the area holds.
constexpr ScreenRect fit_size(int width, int height, int frame_width, int frame_height, ScreenRect area)
{
    const int w = area.width - frame_width, h = area.height - frame_height;
    return {0, 0, width < w ? width : (w > 0 ? w : 1), height < h ? height : (h > 0 ? h : 1)};
}

// The width a box needs for the window manager to show its title whole in the caption: the
// title's width, and room for the frame's icon, its buttons and their gaps (six caption
// heights and a little more), but no more than the room on the screen.
constexpr int caption_fit_width(int title_width, int caption_height, int available_width)
{
    const int wanted = title_width + 6 * caption_height + 16;
    return wanted < available_width ? wanted : available_width;
}

// The DEBUG dialog the first time: at the left edge, its bottom on the bottom of the screen.
constexpr DialogRect first_debug_rect(int width, int height, int screen_height)
{
    return {true, 0, screen_height - height, width, height};
}

} // namespace platform
