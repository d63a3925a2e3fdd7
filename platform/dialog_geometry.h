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

// The DEBUG dialog the first time: at the left edge, its bottom on the bottom of the screen.
constexpr DialogRect first_debug_rect(int width, int height, int screen_height)
{
    return {true, 0, screen_height - height, width, height};
}

} // namespace platform
