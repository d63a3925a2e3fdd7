// bl-tree-window: BL-TREE's window, started by bl-tree in its own place (the printing entry
// stays free of the desktop libraries, so that a printed tree starts at once).
#include "apps/bl-tree/tree_frame.h"
#include "apps/bl-tree/tree_options.h"
#include "dll/bl_dll.h"
#include "host/host_bl_dll.h"
#include "host/instance_lock.h"
#include "host/profile_file.h"
#include "host/qt/display_guard.h"
#include "host/qt/qt_dialogs.h"
#include "host/qt/qt_platform.h"
#include "host/session_bus.h"
#include "platform/file_system_directory.h"
#include "platform/memory_services.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* WindowClass = "BayTree";

// The running BL-TREE, which holds the instance lock, is brought forth instead of starting a
// second one; one that has not registered its window yet shows it by itself. An entry a dead
// one left (its zombie not yet reaped) may stand beside it: the raise goes to every entry, and
// reaches only the live one.
void raise_previous_instance()
{
    for (const dll::WindowInfo& w : dll::windows())
        if (w.class_name == WindowClass && w.pid != ::getpid()) BRINGWINFORTH(w.window);
}

int run_window(char** argv, platform::FileSystem& fs)
{
    // Through XWayland in a Wayland session, so the window keeps its class and the window
    // functions see it.
    host::qt::choose_qt_platform();
    // The X11 class of every window of the program.
    QCoreApplication::setApplicationName(WindowClass);
    // The toolkit takes no options of its own from the command line.
    int qt_argc = 1;
    host::qt::DisplayGuard display("bl-tree");
    host::settle_session_bus();
    QApplication app(qt_argc, argv);
    display.opened();
    platform::MemoryInput input;
    host::qt::QtDialogs dialogs(input);
    platform::FileSystemDirectory workdir(fs);
    host::HostBlDll dll(dialogs, workdir);

    bl_tree::TreeFrame frame(fs, dll, dialogs);
    dialogs.set_main_window(&frame);
    dll.register_main_window(WindowClass, [&frame](const platform::ProgramMessage& m) -> std::int32_t {
        if (m.message != platform::wm::Syscommand) return 0;
        if (m.wparam == platform::sc::Restore) frame.restore_and_raise();
        else if (m.wparam == platform::sc::Close) frame.close();
        return 0;
    });
    std::unique_ptr<QSocketNotifier> incoming;
    if (const int fd = dll.event_descriptor(); fd >= 0) {
        incoming = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(incoming.get(), &QSocketNotifier::activated, [&dll] { dll.dispatch_incoming(0); });
    }
    const QSize screen = app.primaryScreen() ? app.primaryScreen()->size() : QSize(800, 600);
    frame.resize(bl_tree::TreeFrame::start_size(screen));
    frame.move(frame.x(), 0);
    frame.show();
    // The first load's warnings, once the tree they are about is on the screen.
    QTimer::singleShot(0, &frame, [&frame] { frame.model().show_warnings(); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const bl_tree::Options options = bl_tree::parse_options(argc, argv);
    // One BL-TREE per session: the lock goes with its holder, also when that one dies.
    host::InstanceLock instance("bl-tree");
    if (!instance.held()) {
        raise_previous_instance();
        return 0;
    }
    host::ProfileFile profile(host::default_profile_path());
    std::string error;
    auto fs = host::make_file_system(profile, options.drives, error);
    if (!fs) bl_tree::usage_error(error);
    return run_window(argv, *fs);
}
