/*
 * Draws the browser's text, boxes and lines through a borrowed QPainter, which must outlive the
 * canvas. Colour names are resolved by colour(), and set_pen() gives outlines and lines their pen
 * before each is drawn. Rectangles exclude their right and bottom edges, so the drawing calls
 * convert them to what QPainter expects.
 */
#include "host/qt/qt_canvas.h"

#include <QPainter>
#include <QPen>

namespace host::qt {

QtCanvas::QtCanvas(QPainter& painter, const QFont& font, int cell_width, QColor window, QColor text)
    : m_painter(painter), m_cells(font, cell_width), m_window(window), m_text(text)
{
    m_painter.setFont(font);
}

QColor QtCanvas::colour(browser::Colour c) const
{
    switch (c) {
    case browser::Colour::Window: return m_window;
    case browser::Colour::WindowText: return m_text;
    case browser::Colour::White: return QColor(255, 255, 255);
    case browser::Colour::Black: return QColor(0, 0, 0);
    case browser::Colour::Grey: return QColor(QRgb(browser::GreyRgb));
    case browser::Colour::Blue: return QColor(0, 0, 0xA8);
    }
    return m_text;
}

void QtCanvas::set_pen(browser::Pen pen)
{
    QPen p(colour(pen.colour));
    p.setWidth(0); // cosmetic: one pixel whatever the transformation
    p.setStyle(pen.style == browser::PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    m_painter.setPen(p);
}

void QtCanvas::text(int x, int y, std::string_view text, browser::TextBackground background)
{
    // A null background leaves what is already behind the characters in place.
    m_cells.draw(m_painter, x, y, text, m_text, background == browser::TextBackground::Opaque ? &m_window : nullptr);
}

void QtCanvas::rectangle(const browser::Rect& r, browser::Pen pen, std::optional<browser::Colour> fill)
{
    if (r.empty()) return;
    if (fill) m_painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), colour(*fill));
    set_pen(pen);
    // Without a brush the outline cannot paint over the fill just made, or over the old content
    // when no fill was asked for.
    m_painter.setBrush(Qt::NoBrush);
    // The outline covers the rectangle's left and top edges and the pixels just inside its
    // right and bottom edges.
    m_painter.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

void QtCanvas::invert(const browser::Rect& r)
{
    if (r.empty()) return;
    m_painter.save();
    // XOR with white flips every colour bit, so inverting the same rectangle twice brings the old
    // picture back: 0000A8 becomes FFFF57 and then 0000A8 again.
    m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QColor(255, 255, 255));
    m_painter.restore();
}

void QtCanvas::line(int x1, int y1, int x2, int y2, browser::Pen pen)
{
    if (x1 == x2 && y1 == y2) return;
    set_pen(pen);
    // The end point itself is not drawn.
    const int dx = x2 > x1 ? -1 : (x2 < x1 ? 1 : 0);
    // QPainter draws the end point too, so it is moved one step back on each axis: (0,0) to (10,0)
    // is drawn to (9,0).
    const int dy = y2 > y1 ? -1 : (y2 < y1 ? 1 : 0);
    m_painter.drawLine(x1, y1, x2 + dx, y2 + dy);
}

} // namespace host::qt
