#include "host/qt/qt_platform.h"

#include <cstdlib>

namespace host::qt {

void choose_qt_platform()
{
    const char* named = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if ((!named || !*named) && display && *display) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

} // namespace host::qt
