#include "shell/drop_down_rules.h"

#include <algorithm>

namespace shell {

DropDownPlace place_drop_down(const Box& title, int width, int content_height, const Box& area, int arrow_height)
{
    DropDownPlace p;
    p.x = std::max(area.left, std::min(title.left, area.right - width));
    const int below = area.bottom - title.bottom;
    const int above = title.top - area.top;
    if (content_height <= below) {
        p.y = title.bottom;
        p.height = content_height;
    } else if (content_height <= above) {
        p.y = title.top - content_height;
        p.height = content_height;
    } else if (below >= above) {
        p.y = title.bottom;
        p.height = std::max(below, 0);
        p.scrolls = true;
    } else {
        p.y = area.top;
        p.height = above;
        p.scrolls = true;
    }
    // Room for the two arrows and at least one line between them.
    if (p.scrolls) p.height = std::max(p.height, 3 * arrow_height);
    return p;
}

DropDownZone zone_at(int y, const DropDownPlace& place, int arrow_height)
{
    if (!place.scrolls) return DropDownZone::Entries;
    if (y < arrow_height) return DropDownZone::UpArrow;
    if (y >= place.height - arrow_height) return DropDownZone::DownArrow;
    return DropDownZone::Entries;
}

bool DropDownScroll::by(int delta)
{
    const int next = std::clamp(offset + delta, 0, maximum());
    if (next == offset) return false;
    offset = next;
    return true;
}

bool DropDownScroll::show(int top, int bottom)
{
    if (top < offset) return by(top - offset);
    if (bottom > offset + view) return by(bottom - (offset + view));
    return false;
}

ReleaseAction on_release(ReleaseAt where)
{
    switch (where) {
    case ReleaseAt::SelectableItem: return ReleaseAction::Choose;
    case ReleaseAt::OtherEntry:
    case ReleaseAt::OwnTitle: return ReleaseAction::KeepOpen;
    case ReleaseAt::Elsewhere: break;
    }
    return ReleaseAction::Close;
}

} // namespace shell
