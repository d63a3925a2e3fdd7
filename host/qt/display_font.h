// The display font: the fixed-pitch system font, whose average character width and height
// every box and dialog is measured in.
#pragma once
#include "platform/dialog_geometry.h"

#include <QFont>

namespace hostqt {

struct DisplayFont {
    QFont font;
    platform::CharCell cell;
};

// Measures the fixed system font (needs the QGuiApplication).
DisplayFont measure_display_font();

} // namespace hostqt
