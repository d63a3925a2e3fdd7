// The parts of a window a model wants repainted, collected until the view takes them.
#pragma once
#include "browser/canvas.h"

#include <vector>

namespace browser {

class Invalidations {
public:
    void add(const Rect& rect) { m_rects.push_back(rect); }
    bool any() const { return !m_rects.empty(); }
    const std::vector<Rect>& rects() const { return m_rects; }
    // The smallest rectangle holding them all: what the platform's update rectangle would be.
    Rect bounds() const;
    std::vector<Rect> take();

private:
    std::vector<Rect> m_rects;
};

} // namespace browser
