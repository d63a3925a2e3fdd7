#include "library/window_arrangement.h"

#include "platform/ascii_case.h"
#include "script/interpreter.h"

#include <algorithm>

namespace library {
namespace {

// On a wider screen the layout keeps to the leftmost 1280 pixels.
constexpr int WidestScreen = 1280;

// Splits [first, last] into k parts at the given split lines: a part that ends at a split line
// ends one margin before it, a part that begins at one begins on it.
struct Span {
    int from, to;
};
// Gives one part more than there are lines. With first 4, last 636, margin 4 and a line at 324,
// the parts are 4 to 320 and 324 to 636.
std::vector<Span> split(int first, int last, int margin, std::initializer_list<int> lines)
{
    std::vector<Span> parts;
    int from = first;
    for (int line : lines) {
        parts.push_back({from, line - margin});
        from = line;
    }
    parts.push_back({from, last});
    return parts;
}

// Takes k from 1 to 3; any other value is laid out as three columns.
std::vector<Span> columns(const ArrangeGrid& g, int k)
{
    if (k == 1) return {{g.L, g.R}};
    if (k == 2) return split(g.L, g.R, g.mx, {g.X2});
    return split(g.L, g.R, g.mx, {g.X3, g.X33});
}

std::vector<Span> rows(const ArrangeGrid& g, int k)
{
    switch (k) {
    case 1: return {{g.T, g.B}};
    case 2: return split(g.T, g.B, g.my, {g.Y2});
    case 3: return split(g.T, g.B, g.my, {g.Y3, g.Y33});
    default: return split(g.T, g.B, g.my, {g.Y4, g.Y2, g.Y43});
    }
}

// Windows per column, left to right, for 5 to 12 windows.
constexpr int PerColumn[13][3] = {
    {}, {}, {}, {}, {}, {2, 3, 0}, {3, 3, 0}, {3, 4, 0}, {4, 4, 0}, {3, 3, 3}, {3, 3, 4}, {3, 4, 4}, {4, 4, 4},
};

// Each deeper window moves up and to the right, by at most a caption plus a frame, so the captions
// stay in view. With frames of 4, a caption of 20, a 640-pixel screen and bottom 480, three
// windows step by 24: the topmost is 12, 52, 588, 476 and the deepest 60, 4, 636, 428.
std::vector<platform::Rect> stack(int n, const ArrangeGrid& g)
{
    // N is the number of steps between windows; a single window uses 1 to avoid dividing by zero.
    const int N = n == 1 ? 1 : n - 1;
    const int P = std::min((g.R - g.X2) / N, g.c + g.fx);
    const int Q = std::min(((g.V >> 1) - g.my) / N, g.c + g.fy);
    std::vector<platform::Rect> out;
    for (int i = 0; i < n; ++i) {
        const int k = n - 1 - i;
        out.push_back({((P * i + 2 * g.mx) | 7) - g.fx + 1, g.my + Q * k, g.R - P * k, g.B - Q * i});
    }
    return out;
}

} // namespace

// The digits follow the values of ArrangeStyle. "1", "S" and any unknown character fall through to
// Stack.
ArrangeStyle arrange_style(std::string_view argument)
{
    switch (platform::upper_case(argument.empty() ? 'S' : argument[0])) {
    case 'A':
    case '2': return ArrangeStyle::Arrange;
    case 'R':
    case '3': return ArrangeStyle::Rows;
    case 'C':
    case '4': return ArrangeStyle::Columns;
    default: return ArrangeStyle::Stack;
    }
}

ArrangeGrid arrange_grid(const platform::ScreenMetrics& m)
{
    ArrangeGrid g;
    g.fx = m.frame_x;
    g.fy = m.frame_y;
    g.c = m.caption;
    // The margin plus the frame is a multiple of 8, and the margin is never 0: a frame of 4 gives
    // a margin of 4, and a frame of 8 a margin of 8.
    g.mx = ((g.fx | 7) + 1) - g.fx;
    g.my = ((g.fy | 7) + 1) - g.fy;
    g.W = std::min(m.width, WidestScreen);
    g.H = m.arrangement_bottom;
    g.L = g.mx;
    g.R = g.W - g.mx;
    g.S = g.R - g.mx;
    g.T = g.my;
    g.B = g.H - g.my;
    g.V = g.B - g.my;
    // Gives a window's left edge such that edge plus frame lands on the next multiple of 8 above
    // v: with a frame of 4, 320 becomes 324, and the client area starts at 328. The row lines
    // below are not rounded this way.
    auto a = [&](int v) { return (v | 7) - g.fx + 1; };
    g.X2 = a(g.mx + (g.S >> 1));
    g.X3 = a(g.mx + g.S / 3);
    g.X33 = a(g.mx + 2 * g.S / 3);
    g.Y2 = g.my + (g.V >> 1);
    g.Y4 = g.my + (g.V >> 2);
    g.Y43 = g.my + (((g.H - g.my) * 3) >> 2);
    g.Y3 = g.my + g.V / 3;
    g.Y33 = g.my + 2 * g.V / 3;
    return g;
}

// Up to three windows become full-width rows, or full-height columns for the Columns style. Four
// become a 2 by 2 grid filled row by row, except that Rows gives four rows. From five on, the
// styles other than Stack give the same layout, filled column by column: ten windows stand 3, 3
// and 4 high.
std::vector<platform::Rect> arrange_layout(ArrangeStyle style, int n, const ArrangeGrid& g)
{
    if (n <= 0) return {};
    n = std::min(n, ArrangeLimit);
    if (style == ArrangeStyle::Stack) return stack(n, g);
    std::vector<platform::Rect> out;
    const bool by_columns = style == ArrangeStyle::Columns || (style == ArrangeStyle::Arrange && n == 4);
    if (n <= 3) {
        if (by_columns)
            for (const Span& x : columns(g, n)) out.push_back({x.from, g.T, x.to, g.B});
        else
            for (const Span& y : rows(g, n)) out.push_back({g.L, y.from, g.R, y.to});
        return out;
    }
    if (n == 4) {
        if (by_columns) {
            for (const Span& y : rows(g, 2))
                for (const Span& x : columns(g, 2)) out.push_back({x.from, y.from, x.to, y.to});
        } else {
            for (const Span& y : rows(g, 4)) out.push_back({g.L, y.from, g.R, y.to});
        }
        return out;
    }
    const int k = n <= 8 ? 2 : 3;
    const std::vector<Span> xs = columns(g, k);
    for (int col = 0; col < k; ++col)
        for (const Span& y : rows(g, PerColumn[n][col])) out.push_back({xs[col].from, y.from, xs[col].to, y.to});
    return out;
}

// A maximized window passes as well; fn_winarrange relies on that to find the ones it must
// restore.
bool takes_part(std::uint32_t style)
{
    using namespace platform::ws;
    return (style & Visible) && (style & ThickFrame) && !(style & (Popup | Minimize));
}

void fn_winarrange(script::Interpreter& in, script::Call& c)
{
    c.result.set_integer(0);
    platform::Desktop& d = in.svc.desktop;
    const ArrangeStyle style = arrange_style(c.str(1));
    // A desktop that cannot place windows leaves them all as they are, maximized ones too.
    if (!d.can(platform::Ability::Place)) {
        in.last_error = err::WinArrangeCannotPlace;
        return;
    }
    // Layout step: every qualifying maximized window is restored first, also beyond the
    // twelfth; then the twelve topmost qualifying windows form the list. The grid follows the
    // restoring: a desktop may only know its frame metrics from a window that is not maximized.
    bool restored = false;
    std::vector<platform::WindowInfo> windows = d.windows(platform::field::Style);
    for (const platform::WindowInfo& w : windows)
        if (takes_part(w.style) && (w.style & platform::ws::Maximize))
            restored = d.show(w.id, platform::ShowCommand::Normal) || restored;
    if (restored) windows = d.windows(platform::field::Style); // restoring may change the Z order
    std::vector<platform::DesktopWindow> list;
    for (const platform::WindowInfo& w : windows)
        if (takes_part(w.style) && static_cast<int>(list.size()) < ArrangeLimit) list.push_back(w.id);
    // Application step: the window deepest in the Z order first, then the topmost activated.
    if (list.empty()) {
        in.svc.dialogs.beep();
        return;
    }
    const ArrangeGrid grid = arrange_grid(d.metrics());
    const std::vector<platform::Rect> rects = arrange_layout(style, static_cast<int>(list.size()), grid);
    for (std::size_t i = list.size(); i-- > 0;) d.set_position(list[i], rects[i]);
    d.activate(list[0]);
}

} // namespace library
