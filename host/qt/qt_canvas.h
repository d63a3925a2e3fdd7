// The browser's drawing surface on a QPainter: the display font, the desktop's window and
// window-text colours, and the platform's rectangle and line conventions.
#pragma once
#include "browser/canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>

#include <array>
#include <vector>

class QPainter;

namespace hostqt {

class QtCanvas : public browser::Canvas {
public:
    // window and text are the desktop scheme's background and text colours.
    QtCanvas(QPainter& painter, const QFont& font, QColor window, QColor text);

    void text(int x, int y, std::string_view text, browser::TextBackground background) override;
    void rectangle(const browser::Rect& rect, browser::Pen pen, std::optional<browser::Colour> fill) override;
    void invert(const browser::Rect& rect) override;
    void line(int x1, int y1, int x2, int y2, browser::Pen pen) override;

    QColor colour(browser::Colour c) const;

private:
    void set_pen(browser::Pen pen);

    QPainter& m_painter;
    QFontMetrics m_metrics;
    // A fixed-pitch font's glyphs by Latin-1 code, drawn as glyph runs at whole character
    // steps: no text layout per cell. Empty when the font has no raw form.
    QRawFont m_raw;
    std::array<quint32, 256> m_glyphs{};
    int m_advance = 0;
    QGlyphRun m_run;
    QList<quint32> m_run_glyphs;
    QList<QPointF> m_run_positions;
    QColor m_window;
    QColor m_text;
};

} // namespace hostqt
