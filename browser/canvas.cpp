/*
 * Finds the smallest rectangle around two others; an empty one is left out, so its coordinates
 * cannot stretch the result.
 */
#include "browser/canvas.h"

#include <algorithm>

namespace browser {

Rect Rect::united(const Rect& other) const
{
    if (empty()) return other;
    if (other.empty()) return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

} // namespace browser
