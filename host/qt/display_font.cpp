/*
 * Reads the system's fixed-pitch font and its character cell, holding each dimension to at least
 * one pixel.
 */
#include "host/qt/display_font.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace hostqt {

DisplayFont measure_display_font()
{
    DisplayFont f;
    f.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics m(f.font);
    f.cell.width = std::max(1, m.averageCharWidth());
    f.cell.height = std::max(1, m.height());
    return f;
}

} // namespace hostqt
