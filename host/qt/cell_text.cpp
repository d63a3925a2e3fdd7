/*
 * Splits a line of script text into characters, counts columns as it goes and paints by two
 * routes. A one-column character without marks whose glyph the raw font has joins a single glyph
 * run; the others become clusters drawn as text and fitted to their cells. The constructor fills
 * the Latin-1 glyph table, and glyph_of picks the route from it or from a cache. The run's buffers
 * are members, emptied at the start of each draw, while clusters live for one call.
 */
#include "host/qt/cell_text.h"

#include "host/qt/text_codec.h"
#include "platform/text_columns.h"
#include "platform/utf8_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace host::qt {

namespace {

// A character the font has no glyph for: drawn as text, through the fonts that have one.
constexpr quint32 NoGlyph = 0xFFFFFFFFu;

constexpr bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

} // namespace

CellText::CellText(const QFont& font, int cell_width)
    : m_font(font), m_metrics(font), m_cell(std::max(1, cell_width))
{
    const QFontMetrics whole(font);
    m_ascent = whole.ascent();
    m_height = whole.height();
    // Single characters need no shaping: the font's own glyphs, drawn one per cell.
    QFont plain = font;
    plain.setStyleStrategy(QFont::PreferNoShaping);
    m_raw = QRawFont::fromFont(plain);
    if (!m_raw.isValid()) return;
    QChar chars[256];
    for (int c = 0; c < 256; ++c) chars[c] = QChar(c);
    int count = 256;
    // The table is indexed by character code, so there must be exactly one glyph per code. With
    // another count the raw font is dropped, and glyph_of then sends every character to the text
    // route.
    if (!m_raw.glyphIndexesForChars(chars, 256, m_latin1.data(), &count) || count != 256) {
        m_raw = QRawFont();
        return;
    }
    for (char32_t c = 0; c < 256; ++c) {
        // A control character shows as the font's box (glyph 0), never as nothing.
        if (control(c)) m_latin1[c] = 0;
        else if (m_latin1[c] == 0) m_latin1[c] = NoGlyph;
    }
    m_run.setRawFont(m_raw);
}

// Codes below 256 come from the table; others are looked up once and cached, and a failed lookup
// is cached too, as NoGlyph.
quint32 CellText::glyph_of(char32_t code)
{
    if (!m_raw.isValid()) return NoGlyph;
    if (code < 256) return m_latin1[code];
    const auto it = m_glyphs.constFind(code);
    if (it != m_glyphs.constEnd()) return *it;
    const QString s = QString::fromUcs4(&code, 1);
    // Two slots, because a code above 0xFFFF is two UTF-16 units; it must still come back as one
    // glyph.
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    quint32 glyph = NoGlyph;
    if (m_raw.glyphIndexesForChars(s.constData(), static_cast<int>(s.size()), glyphs, &count) && count == 1 && glyphs[0])
        glyph = glyphs[0];
    m_glyphs.insert(code, glyph);
    return glyph;
}

int CellText::draw(QPainter& p, int x, int y, std::string_view text, QColor colour, const QColor* background)
{
    m_run_glyphs.clear();
    m_run_positions.clear();
    QList<Cluster> clusters;
    int column = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t code = b;
        int width = 1;
        if (b < 0x80) {
            ++i;
        } else {
            const platform::TextChar c = platform::char_at(text, i);
            code = c.code;
            width = platform::char_columns(code);
            i += c.length;
        }
        // The marks of no width after a character are drawn with it.
        bool marks = false;
        while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) {
            const platform::TextChar m = platform::char_at(text, i);
            if (platform::char_columns(m.code) != 0) break;
            i += m.length;
            marks = true;
        }
        if (!marks && width == 1) {
            const quint32 glyph = glyph_of(code);
            if (glyph != NoGlyph) {
                m_run_glyphs.append(glyph);
                m_run_positions.append(QPointF(column * m_cell, 0));
                ++column;
                continue;
            }
        }
        // With 8-pixel cells, "a", a two-column character and "b" get columns 0, 1 and 3: the
        // glyphs of "a" and "b" sit at 0 and 24, the cluster at 8, and draw returns 4.
        clusters.append(Cluster{from_script(text.substr(start, i - start)), column, width});
        column += width;
    }
    // The fill waits for the loop, which yields the total width, and precedes both routes so that
    // it covers no glyph.
    if (background) p.fillRect(QRect(x, y, column * m_cell, m_height), *background);
    const int baseline = y + m_ascent;
    flush_run(p, x, baseline, colour);
    for (const Cluster& c : clusters) draw_cluster(p, x, baseline, c, colour);
    return column;
}

void CellText::flush_run(QPainter& p, int x, int baseline, QColor colour)
{
    if (m_run_glyphs.isEmpty()) return;
    m_run.setGlyphIndexes(m_run_glyphs);
    m_run.setPositions(m_run_positions);
    p.setPen(colour);
    p.drawGlyphRun(QPointF(x, baseline), m_run);
}

void CellText::draw_cluster(QPainter& p, int x, int baseline, const Cluster& c, QColor colour)
{
    // A mark that opens the text has no columns of its own; it is given one cell here, which also
    // keeps the scale above zero.
    const qreal span = std::max(1, c.columns) * m_cell;
    const qreal advance = m_metrics.horizontalAdvance(c.text);
    const qreal left = x + c.column * m_cell;
    p.setPen(colour);
    p.setFont(m_font);
    if (advance > span + 0.5) {
        // Wider than its cells: narrowed to them.
        p.save();
        // Moving the origin to the cluster's left edge first keeps that edge fixed under the
        // scale. A 20-pixel text in a 16-pixel span is scaled by 0.8; a 12-pixel one would instead
        // start 2 pixels in.
        p.translate(left, baseline);
        p.scale(span / advance, 1.0);
        p.drawText(QPointF(0, 0), c.text);
        p.restore();
        return;
    }
    // Narrower: in the middle of its cells, as a fixed-pitch font places its glyphs.
    p.drawText(QPointF(left + (span - advance) / 2, baseline), c.text);
}

} // namespace host::qt
