// The X11 class of one of the program's own top-level windows ("Peanuts24", "Cashews25"),
// so desktop tools and the window functions know it by its class.
#pragma once
#include <string_view>

class QWidget;

namespace host::qt {

// Sets WM_CLASS of the widget's window to (the program's resource name, class_name). Creates the native
// window; call it before the widget is first shown so the window manager sees the class
// when it manages the window. False when the program does not run on an X server.
bool set_x11_class(QWidget& widget, std::string_view class_name);

} // namespace host::qt
