// The display font: a font checked to be fixed-pitch, whose advance and height every view, box
// and dialog is measured in. The platform's fixed font comes first; where it fails the check
// (a theme may offer a proportional font as the "fixed" one), DejaVu Sans Mono, Noto Sans Mono,
// Liberation Mono, then any installed font that passes.
#pragma once
#include "platform/dialog_geometry.h"

#include <QFont>

#include <optional>

namespace host::qt {

struct DisplayFont {
    QFont font;
    platform::CharCell cell; // width: the measured advance of one column, rounded to a pixel
};

// The one advance the narrow glyphs of the font share (i, W, 0, ., M, l, and an accented
// letter), measured with QFontMetricsF; none when they differ, as in a proportional font.
std::optional<qreal> fixed_advance(const QFont& font);

// The offered font if it passes the check, else the first that does (needs the QGuiApplication).
QFont checked_fixed_font(const QFont& offered);

// The cell of a checked font: its advance and height.
DisplayFont display_font(const QFont& checked);

// The display font from the platform's fixed font.
DisplayFont measure_display_font();

} // namespace host::qt
