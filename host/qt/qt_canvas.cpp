/*
 * Draws text, rectangles, inversions and lines on a borrowed QPainter. The constructor tries to
 * build a table of glyph indexes for a fixed-pitch font; text() then takes the glyph-run path if
 * the raw font is valid and falls back to drawText otherwise. Painter state is shared between
 * calls, so each drawing method sets the pen it needs.
 */
#include "host/qt/qt_canvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace hostqt {

QtCanvas::QtCanvas(QPainter& painter, const QFont& font, QColor window, QColor text)
    : m_painter(painter), m_metrics(font), m_window(window), m_text(text)
{
    // Listing texts need no shaping: a fixed-pitch font drawn glyph by glyph.
    QFont plain = font;
    plain.setStyleStrategy(QFont::PreferNoShaping);
    m_painter.setFont(plain);
    if (QFontInfo(plain).fixedPitch()) {
        m_raw = QRawFont::fromFont(plain);
        if (m_raw.isValid()) {
            QChar chars[256];
            // Codes below 32 get the glyph of a space, so a control byte still takes up one
            // character cell.
            for (int c = 0; c < 256; ++c) chars[c] = QChar(c < 32 ? ' ' : c);
            int count = 256;
            // A partial glyph table is useless: resetting the raw font makes text() take the
            // drawText path for every string.
            if (!m_raw.glyphIndexesForChars(chars, 256, m_glyphs.data(), &count) || count != 256) m_raw = QRawFont();
            m_advance = m_metrics.horizontalAdvance(QLatin1Char('0'));
            m_run.setRawFont(m_raw);
        }
    }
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
    // Reached only by a value outside the cases above.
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
    if (m_raw.isValid()) {
        const int n = static_cast<int>(text.size());
        // The background is as wide as the character steps: 5 characters at an advance of 8 fill
        // 40 pixels.
        if (background == browser::TextBackground::Opaque)
            m_painter.fillRect(QRect(x, y, n * m_advance, m_metrics.height()), m_window);
        m_run_glyphs.resize(n);
        m_run_positions.resize(n);
        for (int i = 0; i < n; ++i) {
            // Without the unsigned cast, a byte such as 0xE9 could become -23 where char is
            // signed, and index before the table; with it the index is 233.
            m_run_glyphs[i] = m_glyphs[static_cast<unsigned char>(text[static_cast<std::size_t>(i)])];
            m_run_positions[i] = QPointF(i * m_advance, 0);
        }
        m_run.setGlyphIndexes(m_run_glyphs);
        m_run.setPositions(m_run_positions);
        m_painter.setPen(m_text);
        // Callers give the top of the text, while Qt places glyphs on the baseline, hence the
        // added ascent.
        m_painter.drawGlyphRun(QPointF(x, y + m_metrics.ascent()), m_run);
        return;
    }
    // Script and listing texts are 8-bit Latin-1.
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (background == browser::TextBackground::Opaque)
        m_painter.fillRect(QRect(x, y, m_metrics.horizontalAdvance(s), m_metrics.height()), m_window);
    m_painter.setPen(m_text);
    m_painter.drawText(QPoint(x, y + m_metrics.ascent()), s);
}

void QtCanvas::rectangle(const browser::Rect& r, browser::Pen pen, std::optional<browser::Colour> fill)
{
    if (r.empty()) return;
    if (fill) m_painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), colour(*fill));
    set_pen(pen);
    // With left 10 and right 20 the QRect is 9 wide; a one-pixel pen then covers x 10 to 19, the
    // same columns as the fill.
    m_painter.setBrush(Qt::NoBrush);
    // The outline covers the rectangle's left and top edges and the pixels just inside its
    // right and bottom edges.
    m_painter.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

void QtCanvas::invert(const browser::Rect& r)
{
    if (r.empty()) return;
    m_painter.save();
    // XOR with white flips each colour bit, so inverting the same rectangle twice restores it.
    // Save and restore keep this mode from leaking into later drawing.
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
    // Each axis steps back towards the start: a line from (0,0) to (10,0) has dx -1 and dy 0 and
    // is drawn to x 9.
    const int dy = y2 > y1 ? -1 : (y2 < y1 ? 1 : 0);
    m_painter.drawLine(x1, y1, x2 + dx, y2 + dy);
}

} // namespace hostqt
