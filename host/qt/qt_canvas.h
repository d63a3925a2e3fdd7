// The browser's drawing surface on a QPainter: the display font on its cells, the desktop's
// window and window-text colours, and the platform's rectangle and line conventions.
#pragma once
#include "browser/canvas.h"
#include "host/qt/cell_text.h"

#include <QColor>
#include <QFont>

class QPainter;

namespace host::qt {

class QtCanvas : public browser::Canvas {
public:
    // cell_width is the display font's advance the browser lays out in; window and text are
    // the desktop scheme's background and text colours.
    QtCanvas(QPainter& painter, const QFont& font, int cell_width, QColor window, QColor text);

    void text(int x, int y, std::string_view text, browser::TextBackground background) override;
    void rectangle(const browser::Rect& rect, browser::Pen pen, std::optional<browser::Colour> fill) override;
    void invert(const browser::Rect& rect) override;
    void line(int x1, int y1, int x2, int y2, browser::Pen pen) override;

    QColor colour(browser::Colour c) const;

private:
    void set_pen(browser::Pen pen);

    QPainter& m_painter;
    CellText m_cells;
    QColor m_window;
    QColor m_text;
};

} // namespace host::qt
