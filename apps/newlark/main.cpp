// NewLark, the Baylark desktop shell: start-up (beta warning, the menu file association, the
// command line, the first-instance test, the display font, the drives, the memory mode), the
// main window, and the event loop until the main window is closed.
#include "apps/newlark/first_menu.h"
#include "apps/newlark/main_window.h"
#include "apps/newlark/newlark_options.h"
#include "apps/newlark/newlark_state.h"
#include "dll/bl_dll.h"
#include "host/host_drives.h"
#include "host/qt/display_guard.h"
#include "host/qt/qt_platform.h"
#include "host/session_bus.h"
#include "library/launch.h"
#include "platform/profile.h"
#include "script/error_report.h"
#include "script/messages.h"
#include "shell/start_command.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* BetaText = "Baylark Beta Test.  Do not distribute.";
constexpr const char* BetaCaption = "WARNING: Beta Test Release";
constexpr const char* AssociationValue = "baylark.exe ^.blm";

std::string home_directory()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The memory mode handed to WIN3MODE: on Windows 3 and later, 3 when a block of 1 MB can be
// allocated, 2 when one of 512 KB can, else 0.
int memory_mode()
{
    for (const auto& [size, mode] : {std::pair<std::size_t, int>{1048576, 3}, {524288, 2}})
        if (void* block = std::malloc(size)) {
            std::free(block);
            return mode;
        }
    return 0;
}

// The browser's metrics from the display font the dialogs measured.
browser::TextMetrics browser_metrics(const host::qt::DisplayFont& font)
{
    browser::TextMetrics m;
    m.char_width = font.cell.width;
    m.char_height = font.cell.height;
    m.external_leading = std::max(0, QFontMetrics(font.font).leading());
    return m;
}

// For the start-up benchmark: prints the wall-clock time once the file list has painted first.
class FirstPaintReport : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QMetaObject::invokeMethod(this, [] {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::system_clock::now().time_since_epoch()).count();
                std::fprintf(stderr, "FIRSTPAINT %lld\n", static_cast<long long>(ns));
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = newlark::read_arguments(argc, argv);
    // A session name that cannot be used is refused: it must never mean the user's own programs.
    if (const std::string problem = dll::session_problem(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", "newlark", problem.c_str());
        return 2;
    }
    // Through XWayland when there is an X server, so that the windows keep their classes and
    // places; the window class of the main window, as desktop tools and the window functions see it.
    host::qt::choose_qt_platform();
    QApplication::setApplicationName("Peanuts24");
    QApplication::setDesktopFileName("newlark");
    // The toolkit gets no arguments of its own: a document named like one of its options is
    // still the document.
    int qt_argc = 1;
    host::qt::DisplayGuard display("newlark");
    host::settle_session_bus();
    QApplication app(qt_argc, argv);
    display.opened();

    host::ProfileFile probe(host::default_profile_path());
    const host::DriveMap map = host::configured_drives(probe, home_directory());
    const char* path = std::getenv("PATH");
    auto fs = std::make_unique<host::HostFileSystem>(host::detect_drives(map), host::configured_devices(probe),
                                                     host::program_directory(),
                                                     host::split_search_path(path ? path : ""));
    // Started in a directory of a drive (BL-TREE starts NewLark in the one chosen), NewLark
    // starts on that drive and directory.
    if (char cwd[PATH_MAX]; ::getcwd(cwd, sizeof cwd)) shell::enter_start_directory(*fs, fs->dos_name(cwd));
    newlark::NewLarkState s(probe.path(), std::move(fs));

    // A previous instance is another live NewLark registered with BL-DLL.
    s.already_running = s.dll.find_baylark_window(0) != 0;

    if (platform::get_profile_int(s.profile, "NewLark", "BetaWarn", 1) != 0 && !s.already_running)
        s.dialogs.message_box(platform::Owner::None, BetaText, BetaCaption, platform::mb::SystemModal);

    script::set_variable(s.in, "AlreadyRunning", {}, s.already_running ? 1 : 0, script::vflag::Integer);

    // The association of menu files, written once.
    if (s.profile.get_string("Extensions", "BLM", "X") == "X")
        s.profile.write_string("Extensions", "BLM", AssociationValue);

    const char* opened_by_parent = std::getenv(shell::OpenedByParentVariable);
    s.start = shell::read_start_command(shell::join_arguments(args), opened_by_parent ? opened_by_parent : "");
    s.runner.menu_file().file_name = s.start.menu_file;
    // A name the user gave is searched also where NewLark was started; the default name only
    // among the user's own menus and the program's, and a user without one gets a first menu.
    if (s.start.origin == shell::MenuFileOrigin::Default) {
        s.menu_source.set_search(host::default_menu_search_directories());
        newlark::provide_first_menu(s.menu_source, s.start.menu_file);
    }
    if (s.start.open) {
        // A NewLark the association starts for this argument does not open it again.
        ::setenv(shell::OpenedByParentVariable, s.start.open->c_str(), 1);
        library::launch(s.in, platform::show::Normal, *s.start.open, library::DirectoryFlag::Clear);
        ::unsetenv(shell::OpenedByParentVariable);
    }

    s.create_browser(s.dialogs.font().font, browser_metrics(s.dialogs.font()));
    s.in.flags.cancel_request = false;

    if (!s.already_running) s.dll.win3mode(true, memory_mode());

    newlark::MainWindow window(s);
    s.dialogs.set_main_window(&window);
    // The window list reads the desktop's top-level windows; choosing one brings it forth.
    window.list_windows = [&s] {
        std::vector<shell::ListedWindow> listed;
        namespace f = platform::field;
        for (const platform::WindowInfo& w : s.desktop.windows(f::Title | f::Style | f::Owner))
            listed.push_back({w.id, w.title, (w.style & platform::ws::Visible) != 0, w.owner != 0});
        return listed;
    };
    window.main_window_id = [&s] { return s.desktop.main_window(); };
    window.bring_forth = [&s](std::uint32_t id) { platform::bring_win_forth(s.desktop, id); };
    if (!window.register_window()) {
        script::error_box(s.dialogs, platform::Owner::None, msg::InitializationFailure);
        return 0;
    }
    window.setWindowTitle(QString::fromLatin1(msg::load(msg::WindowTitle)));
    if (s.start.show) {
        window.show();
    } else {
        // Started with a file to open: an inactive icon.
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.showMinimized();
    }
    window.setFocus();
    // The desktop service knows which window is NewLark's (its screen is "the screen") and
    // follows the display's events on the Qt event loop.
    s.desktop.set_main_window(static_cast<platform::DesktopWindow>(window.winId()));
    // Where a window id means nothing to the desktop (Wayland), the main window is found in the
    // compositor's list by its class (XWayland) or app id (native) and its title.
    s.desktop.find_main_window({"Peanuts24", "newlark", window.windowTitle().toStdString(), static_cast<int>(::getpid())});
    std::unique_ptr<QSocketNotifier> desktop_events;
    if (s.desktop.descriptor() >= 0) {
        desktop_events = std::make_unique<QSocketNotifier>(s.desktop.descriptor(), QSocketNotifier::Read);
        QObject::connect(desktop_events.get(), &QSocketNotifier::activated, [&s] { s.desktop.handle_events(); });
    }
    // Events the connection already took in while answering a request leave the descriptor
    // quiet, so they are handled before the loop sleeps; and while a started program's show
    // command waits for its window, the desktop is looked at again every 150 ms so that the
    // wait ends on time even when nothing else happens.
    QTimer show_commands;
    show_commands.setInterval(150);
    QObject::connect(&show_commands, &QTimer::timeout, [&s, &show_commands] {
        s.desktop.handle_events();
        if (!s.desktop.show_commands_pending()) show_commands.stop();
    });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [&s, &show_commands] {
                         s.desktop.handle_events();
                         if (s.desktop.show_commands_pending() && !show_commands.isActive()) show_commands.start();
                     });
    FirstPaintReport first_paint;
    if (std::getenv("BAYLARK_REPORT_FIRST_PAINT")) window.file_list_view()->installEventFilter(&first_paint);

    const int code = app.exec();
    // In case a script left input off.
    s.input.enable(true);
    return code;
}
