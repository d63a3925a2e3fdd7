/*
 * Joins the collected repaint rectangles or hands them over.
 */
#include "browser/invalidations.h"

namespace browser {

Rect Invalidations::bounds() const
{
    Rect out;
    for (const Rect& r : m_rects) out = out.united(r);
    return out;
}

std::vector<Rect> Invalidations::take()
{
    std::vector<Rect> out;
    // The swap leaves m_rects empty, so no rectangle is taken twice.
    out.swap(m_rects);
    return out;
}

} // namespace browser
