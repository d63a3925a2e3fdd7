// BL-INFO: measures the machine once and shows the figures in one modal dialog.
//
//   bl-info            the dialog (one at a time; a second start ends at once)
//   bl-info --print    one line "<id> <text>" per control of the dialog, in control order,
//                      without a window (no display needed; screen figures are 0 without one)
#include "dll/bl_dll.h"
#include "host/instance_lock.h"
#include "host/qt/display_guard.h"
#include "host/qt/qt_platform.h"
#include "host/session_bus.h"
#include "info_dialog.h"
#include "info_options.h"
#include "measure.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bl_info::Output output = bl_info::read_options(argc, argv);
    // A session name that cannot be used is refused: it must never mean the user's own programs.
    if (const std::string problem = dll::session_problem(); !problem.empty()) {
        std::fprintf(stderr, "bl-info: %s\n", problem.c_str());
        return 2;
    }
    if (output == bl_info::Output::Print) {
        sysinfo::Measurements m = bl_info::measure();
        bl_info::measure_screen_without_toolkit(m);
        for (const sysinfo::Control& c : sysinfo::dialog_controls(m)) std::printf("%d %s\n", c.id, c.text.c_str());
        return 0;
    }
    host::InstanceLock instance("bl-info");
    if (!instance.held()) return 0; // BL-INFO is open already

    sysinfo::Measurements m = bl_info::measure();
    host::qt::choose_qt_platform();
    QCoreApplication::setApplicationName("BLINFO"); // the X11 class of the dialog: its template's name
    // The toolkit takes no options of its own from the command line.
    int qt_argc = 1;
    host::qt::DisplayGuard display("bl-info");
    host::settle_session_bus();
    QApplication app(qt_argc, argv);
    display.opened();
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        m.screen_width = static_cast<std::uint32_t>(s->geometry().width());
        m.screen_height = static_cast<std::uint32_t>(s->geometry().height());
        m.colors = 1ull << std::min(s->depth(), 24);
    }
    bl_info::InfoDialog dialog(m);
    dialog.exec();
    return 0;
}
