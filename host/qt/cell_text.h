// The script's texts drawn on the cells of a fixed-pitch font: every character starts on its
// own column (a wide one takes two, a combining mark stays on its letter), so a text drawn
// again from one of its columns lands exactly on the same cells, whatever the font's own
// advance or the scale. A glyph wider than its cells (from a fallback font) is narrowed to
// them, so it never runs into the next field. Control characters show as the font's box.
#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>

#include <array>
#include <string_view>

class QPainter;

namespace host::qt {

class CellText {
public:
    CellText(const QFont& font, int cell_width);

    // The text's top-left corner at (x, y), in colour; with a background colour, the cells
    // are filled with it first. Returns the columns drawn.
    int draw(QPainter& p, int x, int y, std::string_view text, QColor colour, const QColor* background = nullptr);

    int cell_width() const { return m_cell; }
    int ascent() const { return m_ascent; }
    int height() const { return m_height; }

private:
    struct Cluster {
        QString text;
        int column = 0;
        int columns = 0;
    };
    quint32 glyph_of(char32_t code);
    void flush_run(QPainter& p, int x, int baseline, QColor colour);
    void draw_cluster(QPainter& p, int x, int baseline, const Cluster& c, QColor colour);

    QFont m_font;
    QFontMetricsF m_metrics;
    int m_cell;
    int m_ascent;
    int m_height;
    // Glyphs of the font by code, drawn as glyph runs at whole cells: no text layout per
    // cell. Invalid when the font has no raw form; then every character is drawn as text.
    QRawFont m_raw;
    std::array<quint32, 256> m_latin1{};
    QHash<char32_t, quint32> m_glyphs;
    QGlyphRun m_run;
    QList<quint32> m_run_glyphs;
    QList<QPointF> m_run_positions;
};

} // namespace host::qt
