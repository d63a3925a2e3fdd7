// The drawing surface of the browser windows: the few operations the drive bar, the path line
// and the file list paint with, in the system's named colours.
#pragma once
#include <optional>
#include <string_view>

namespace browser {

// A rectangle as the platform gives it: left and top inside, right and bottom just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    bool meets(const Rect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    Rect united(const Rect& other) const;
    bool operator==(const Rect&) const = default;
};

// The system colours the browser uses: the window background and text colours of the desktop
// scheme, and fixed ones.
enum class Colour { Window, WindowText, White, Black, Grey, Blue };

// 0x909090: the body of a drive picture on a display of more than 16 colours.
constexpr unsigned GreyRgb = 0x909090;

enum class PenStyle { Solid, Dotted };

// A one-pixel pen.
struct Pen {
    PenStyle style = PenStyle::Solid;
    Colour colour = Colour::WindowText;
    bool operator==(const Pen&) const = default;
};

// Whether the text cell background is filled in the background colour first.
enum class TextBackground { Opaque, Transparent };

class Canvas {
public:
    virtual ~Canvas() = default;
    // Text in the window text colour on the window colour, its top-left corner at (x, y).
    virtual void text(int x, int y, std::string_view text, TextBackground background) = 0;
    // The outline in the pen, one pixel inside the rectangle's edges, the inside filled unless
    // fill is empty.
    virtual void rectangle(const Rect& rect, Pen pen, std::optional<Colour> fill) = 0;
    // Inverts every pixel of the rectangle.
    virtual void invert(const Rect& rect) = 0;
    // A line from (x1, y1) up to but not including (x2, y2).
    virtual void line(int x1, int y1, int x2, int y2, Pen pen) = 0;
};

} // namespace browser
