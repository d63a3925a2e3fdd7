// A canvas that keeps every drawing operation as a line of text, for tests and for the
// headless runner.
#pragma once
#include "browser/canvas.h"

#include <string>
#include <vector>

namespace browser {

// Each operation becomes one line:
//   text 8,4 opaque "A.TXT"
//   rect 12,4-44,20 solid:windowtext fill:white   (fill:none for a frame)
//   invert 8,1-48,24
//   line 0,0-10,10 dotted:black
class RecordingCanvas : public Canvas {
public:
    void text(int x, int y, std::string_view text, TextBackground background) override;
    void rectangle(const Rect& rect, Pen pen, std::optional<Colour> fill) override;
    void invert(const Rect& rect) override;
    void line(int x1, int y1, int x2, int y2, Pen pen) override;

    const std::vector<std::string>& ops() const { return m_ops; }
    void clear() { m_ops.clear(); }

private:
    std::vector<std::string> m_ops;
};

std::string colour_name(Colour colour);
std::string rect_text(const Rect& rect);

} // namespace browser
