/*
 * Writes each drawing call as one line of text and appends it to a list in call order, so a
 * painted picture can be compared as strings. Coordinates are recorded as given, without clipping
 * or reordering.
 */
#include "browser/recording_canvas.h"

#include <algorithm>

namespace browser {

std::string colour_name(Colour colour)
{
    switch (colour) {
    case Colour::Window: return "window";
    case Colour::WindowText: return "windowtext";
    case Colour::White: return "white";
    case Colour::Black: return "black";
    case Colour::Grey: return "grey";
    case Colour::Blue: return "blue";
    }
    // Reached only by a value outside the named cases. With no default in the switch, a compiler
    // can warn when a new colour is left out.
    return "?";
}

std::string rect_text(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

namespace {

std::string pen_text(Pen pen)
{
    // Any style other than Solid is written as dotted.
    return std::string(pen.style == PenStyle::Solid ? "solid:" : "dotted:") + colour_name(pen.colour);
}

} // namespace

void RecordingCanvas::text(int x, int y, std::string_view text, TextBackground background)
{
    // Quotes inside the text are not escaped.
    m_ops.push_back("text " + std::to_string(x) + "," + std::to_string(y) +
                    (background == TextBackground::Opaque ? " opaque \"" : " transparent \"") + std::string(text) +
                    "\"");
}

void RecordingCanvas::rectangle(const Rect& rect, Pen pen, std::optional<Colour> fill)
{
    m_ops.push_back("rect " + rect_text(rect) + " " + pen_text(pen) + " fill:" +
                    (fill ? colour_name(*fill) : std::string("none")));
}

void RecordingCanvas::invert(const Rect& rect) { m_ops.push_back("invert " + rect_text(rect)); }

void RecordingCanvas::line(int x1, int y1, int x2, int y2, Pen pen)
{
    // The end points borrow the rectangle format, start first: a line from 10,10 to 0,0 reads
    // "10,10-0,0".
    m_ops.push_back("line " + rect_text({x1, y1, x2, y2}) + " " + pen_text(pen));
}

} // namespace browser
