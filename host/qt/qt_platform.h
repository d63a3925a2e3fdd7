// Qt's platform for the programs' own windows: XWayland's X server (Qt's xcb platform)
// whenever one is there, so that the windows keep their X classes and their places and the
// window functions work on them as on X11; natively on Wayland only without one, where they
// cannot place themselves. A platform the user named (QT_QPA_PLATFORM) stays.
#pragma once

namespace host::qt {

// Call before the QApplication is made.
void choose_qt_platform();

} // namespace host::qt
