// Laying out a dialog from its template: controls placed in dialog units of the display font.
#pragma once
#include "host/qt/display_font.h"

#include <QWidget>

namespace host::qt {

// Places a control at (x, y) with size (width, height), all in dialog units.
inline void place(QWidget& control, const DisplayFont& font, int x, int y, int width, int height)
{
    const platform::ScreenRect r = platform::dialog_rect(x, y, width, height, font.cell);
    control.setGeometry(r.x, r.y, r.width, r.height);
}

// A dialog's frame: a caption with the close button (which cancels), no minimise or maximise,
// since a template's size is fixed.
constexpr Qt::WindowFlags DialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Gives a dialog its template's size (dialog units) and the display font.
inline void size_dialog(QWidget& dialog, const DisplayFont& font, int width, int height)
{
    dialog.setFont(font.font);
    dialog.setFixedSize(platform::dialog_x(width, font.cell), platform::dialog_y(height, font.cell));
}

} // namespace host::qt
