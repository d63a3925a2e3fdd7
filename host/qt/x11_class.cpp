#include "host/qt/x11_class.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>
#include <string>
#include <xcb/xcb.h>

namespace host::qt {
namespace {

// The Qt library does not link libxcb itself: its xcb platform plugin does. When that plugin
// runs, libxcb is loaded, and the two calls needed here are taken from it.
struct XcbCalls {
    decltype(&xcb_change_property) change_property = nullptr;
    decltype(&xcb_flush) flush = nullptr;
};

bool load_xcb(XcbCalls& calls)
{
    void* lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return false;
    calls.change_property = reinterpret_cast<decltype(&xcb_change_property)>(dlsym(lib, "xcb_change_property"));
    calls.flush = reinterpret_cast<decltype(&xcb_flush)>(dlsym(lib, "xcb_flush"));
    dlclose(lib); // the plugin keeps the library loaded
    return calls.change_property && calls.flush;
}

// The program's resource name: $RESOURCE_NAME, else the program file's name.
std::string resource_name()
{
    const QByteArray env = qgetenv("RESOURCE_NAME");
    if (!env.isEmpty()) return env.toStdString();
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit().toStdString();
}

} // namespace

bool set_x11_class(QWidget& widget, std::string_view class_name)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    XcbCalls xcb;
    if (!load_xcb(xcb)) return false;
    const auto window = static_cast<xcb_window_t>(widget.winId());
    if (!window) return false;
    // WM_CLASS holds the instance name (the program's resource name, as Qt gives it to all
    // its windows) and the class name, each ending in NUL.
    std::string value = resource_name();
    if (value.empty()) value = class_name;
    value.push_back('\0');
    value.append(class_name);
    value.push_back('\0');
    xcb.change_property(x11->connection(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
    xcb.flush(x11->connection());
    return true;
}

} // namespace host::qt
