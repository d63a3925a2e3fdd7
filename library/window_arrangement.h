// "winarrange": up to twelve sizable top-level windows laid out on the screen as a diagonal
// stack or tiled in rows, columns or a grid, on a grid whose client areas start on multiples
// of 8 pixels, ending at the arrangement bottom.
#pragma once
#include "platform/desktop.h"
#include "script/dispatcher.h"

#include <string_view>
#include <vector>

namespace library {

enum class ArrangeStyle { Stack = 1, Arrange = 2, Rows = 3, Columns = 4 };

constexpr int ArrangeLimit = 12;

// The style an argument names: its first character, lower case taken as upper; "" is "S".
ArrangeStyle arrange_style(std::string_view argument);

// The grid of the layout step, from the frame, caption and screen metrics.
struct ArrangeGrid {
    int fx = 0, fy = 0, c = 0;
    int mx = 0, my = 0;
    int W = 0, H = 0;
    int L = 0, R = 0, S = 0, T = 0, B = 0, V = 0;
    int X2 = 0, X3 = 0, X33 = 0;
    int Y2 = 0, Y4 = 0, Y43 = 0, Y3 = 0, Y33 = 0;
};
ArrangeGrid arrange_grid(const platform::ScreenMetrics& m);

// The target rectangles of n windows (1..12), index 0 the topmost.
std::vector<platform::Rect> arrange_layout(ArrangeStyle style, int n, const ArrangeGrid& g);

// Whether a window takes part: visible, with a sizing border, neither pop-up nor iconic.
bool takes_part(std::uint32_t style);

void fn_winarrange(script::Interpreter& in, script::Call& c);

} // namespace library
