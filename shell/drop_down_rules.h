// How an open drop-down behaves on the screen: where it opens (below its title, else above,
// else on the larger side with scroll arrows), how its entries scroll when it is taller than
// that room, and what a release of the mouse button does. Pixels come from the view; the
// rules are here.
#pragma once

namespace shell {

// A rectangle in screen pixels: left and top inclusive, right and bottom exclusive.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct DropDownPlace {
    int x = 0;
    int y = 0;
    int height = 0;       // the drop-down's height on the screen, arrows included
    bool scrolls = false; // taller than the room: scroll arrows at its top and bottom
};

// Places a drop-down of the given width and content height for the title at title, inside the
// available area. It opens below the title when it fits there, else above it when it fits
// there, else on the side with more room, as high as that room, scrolling. Its left edge is the
// title's, moved left as far as needed to stay inside the area.
DropDownPlace place_drop_down(const Box& title, int width, int content_height, const Box& area, int arrow_height);

// The part of a scrolling drop-down a point at y (from its top) lies in.
enum class DropDownZone { UpArrow, Entries, DownArrow };
DropDownZone zone_at(int y, const DropDownPlace& place, int arrow_height);

// The scroll offset of a scrolling drop-down: how far its content is moved up, 0 ... maximum.
struct DropDownScroll {
    int offset = 0;
    int view = 0;    // the height between the arrows
    int content = 0; // the height of all entries
    int maximum() const { return content > view ? content - view : 0; }
    // Moves by delta pixels within 0 ... maximum; false when nothing moved.
    bool by(int delta);
    // The least move that shows the entry from top to bottom (content coordinates) whole.
    bool show(int top, int bottom);
    bool at_top() const { return offset <= 0; }
    bool at_bottom() const { return offset >= maximum(); }
};

// The release of the mouse button that went down on a title or in its drop-down.
enum class ReleaseAt {
    SelectableItem, // an item that can be chosen
    OtherEntry,     // a separator, a greyed item, a scroll arrow, the border: inside the drop-down
    OwnTitle,       // the title whose drop-down this is
    Elsewhere,
};
enum class ReleaseAction { Choose, KeepOpen, Close };
// A click on a title opens its drop-down and leaves it open; a release on an item chooses it
// (press, drag and release still work); a release anywhere else closes it.
ReleaseAction on_release(ReleaseAt where);

} // namespace shell
