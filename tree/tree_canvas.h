// What the tree window draws with: names in the window's text colours (swapped on the
// highlighted line) and one-pixel lines in the window text colour.
#pragma once
#include <string_view>

namespace tree {

enum class TextColours { Normal, Swapped };

class TreeCanvas {
public:
    virtual ~TreeCanvas() = default;
    // The text's cell filled in the background colour, its top-left corner at (x, y).
    virtual void text(int x, int y, std::string_view text, TextColours colours) = 0;
    // A line from (x1, y1) up to but not including (x2, y2).
    virtual void line(int x1, int y1, int x2, int y2) = 0;
};

} // namespace tree
