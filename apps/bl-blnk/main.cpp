// BL-BLNK: a clock window on the desktop that blanks the screen after a time without input.
//
//   bl-blnk [N]     N: idle minutes before blanking (first three characters; 0 never blanks,
//                   negative hides the clock)
//
// BAYLARK_BLNK_SECOND_MS (for tests only): how many milliseconds one of the blanker's seconds
// lasts, shortening every tick, the blank timer and the idle threshold alike.
#include "blnk_options.h"
#include "clock_window.h"
#include "dll/bl_dll.h"
#include "host/instance_lock.h"
#include "host/profile_file.h"
#include "host/qt/display_guard.h"
#include "host/qt/qt_platform.h"
#include "host/qt/text_codec.h"
#include "host/session/session_desktop.h"
#include "host/session_bus.h"
#include "screensaver_service.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#ifdef BAYLARK_HAVE_X11_ACTIVITY
#include "host/x11/record_hook.h"
#endif

int main(int argc, char** argv)
{
    bl_blnk::ClockOptions options;
    options.settings = bl_blnk::read_options(argc, argv);
    // A session name that cannot be used is refused: it must never mean the user's own programs.
    if (const std::string problem = dll::session_problem(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", "bl-blnk", problem.c_str());
        return 2;
    }
    host::InstanceLock instance("bl-blnk");
    if (!instance.held()) return 0; // another instance is running

    if (const char* ms = std::getenv("BAYLARK_BLNK_SECOND_MS")) options.second_ms = std::max(1, std::atoi(ms));

    host::qt::choose_qt_platform();
    QCoreApplication::setApplicationName("BaylarkIsGreat"); // the X11 class of the window
    host::qt::DisplayGuard display("bl-blnk");
    // Without a session bus the screen-saver interface is off; none is started for it.
    const host::SessionBus bus = host::settle_session_bus();
    // The toolkit takes no options of its own from the command line.
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    display.opened();
    if (bus == host::SessionBus::Missing)
        std::fprintf(stderr, "bl-blnk: no session bus: the screen-saver interface (org.freedesktop.ScreenSaver) is off\n");
    app.setQuitOnLastWindowClosed(false);

    bool have_activity = false;
#ifdef BAYLARK_HAVE_X11_ACTIVITY
    // Every key, button and movement of the desktop drives the idle counter, as the journal
    // hook does (in a Wayland session the compositor's idle notices, which see every program).
    std::unique_ptr<platform::InputActivity> activity = host::session::open_input_activity();
    std::unique_ptr<QSocketNotifier> activity_notifier;
    if (activity->available()) {
        host::x11::feed_record_hook(*activity);
        have_activity = true;
        activity_notifier = std::make_unique<QSocketNotifier>(activity->descriptor(), QSocketNotifier::Read);
        QObject::connect(activity_notifier.get(), &QSocketNotifier::activated, [&] { activity->handle_pending(); });
        // events read while the connection answered something else wait in its queue
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [&] { activity->handle_pending(); });
    }
#endif
    // Without a source of input activity the blanker could never see the key that is to
    // wake it: the clock runs, the screen is not blanked.
    if (!have_activity && options.settings.minutes != 0) {
        std::fprintf(stderr, "bl-blnk: this display reports no input activity; the screen is not blanked\n");
        options.settings.minutes = 0;
    }

    host::ProfileFile profile(host::default_profile_path());
    bl_blnk::ClockWindow clock(options, profile);

    dll::set_notice([](std::string_view text, std::string_view caption) {
        QMessageBox box(QMessageBox::NoIcon, host::qt::from_script(caption),
                        host::qt::from_script(text), QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    });

    const std::uint32_t window = dll::register_window("BaylarkIsGreat", [&clock](const dll::Message& m) {
        if (m.message == dll::WmSyscommand && m.wparam == dll::ScClose) {
            QTimer::singleShot(0, &clock, [&clock] { clock.close(); });
        } else if (m.message == dll::WmUser) {
            clock.hook_notification(m.wparam == 1);
        }
        return 0;
    });
    if (window == 0) return 1;
    QSocketNotifier incoming(dll::event_descriptor(), QSocketNotifier::Read);
    QObject::connect(&incoming, &QSocketNotifier::activated, [] { dll::dispatch_incoming(0); });

    // Programs that play a video or a presentation keep the screen through the desktop's
    // screen-saver interface; it is served here when no other program serves it.
    bl_blnk::ScreenSaverService screensaver;
    screensaver.on_activity = [&clock] { clock.note_input(); };
    screensaver.is_active = [&clock] { return clock.model().blanked(); };
    if (bus == host::SessionBus::Found) screensaver.serve();
    // A compositor's full-screen window or idle inhibitor holds the screen as well.
    host::session::SessionDesktop session;
    clock.inhibited_elsewhere = [&screensaver, &session] { return screensaver.inhibited() || session.screen_held(); };

    // A change of the profile by another program: the "intl" settings are read again.
    QFileSystemWatcher watcher;
    watcher.addPath(QString::fromStdString(profile.path()));
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, [&](const QString& path) {
        clock.profile_changed();
        if (!watcher.files().contains(path)) watcher.addPath(path); // rewritten by rename
    });


    clock.start(window);
    const int rc = app.exec();
    INSTALLRECORD(0, 0);
    dll::unregister_window(window);
    return rc;
}
