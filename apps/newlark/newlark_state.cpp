#include "apps/newlark/newlark_state.h"

#include "host/host_locale.h"
#include "library/catalogue.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace newlark {

DesktopLink::DesktopLink()
{
    // Qt's own platform may be offscreen (tests); the window functions need a real desktop:
    // the session's, the X server or the Wayland compositor.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland")) return;
    m_session = std::make_unique<host::session::SessionDesktop>();
    // Why no window is found, once (GNOME without Baylark's extension: how to enable it).
    m_session->on_problem([](const std::string& problem) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("NewLark"), QString::fromStdString(problem), QMessageBox::Ok);
        box.exec();
    });
    m_desktop = &m_session->desktop();
    m_input = &m_session->input();
}

DesktopLink::~DesktopLink()
{
    // Input is never left off.
    if (m_session) m_session->input().enable(true);
}

namespace {
platform::Services services_of(NewLarkState& s)
{
    return platform::Services{s.dialogs, s.pump,        s.clock,     s.environment, s.profile, s.input,
                              s.files,   s.menu_source, *s.fs,       s.clipboard,   s.dll,     s.workdir, s.desktop};
}
} // namespace

NewLarkState::NewLarkState(const std::string& profile_path, std::unique_ptr<host::HostFileSystem> file_system)
    : input(link.input()), desktop(link.desktop()), profile(profile_path), fs(std::move(file_system)), files(*fs),
      menu_source(host::menu_search_directories(profile_path)), workdir(*fs), dll(dialogs, workdir),
      in(services_of(*this), library::catalogue()), launcher(in), hooks(listing, *fs, [this] {
          if (refresh_after_run) refresh_after_run();
      }),
      runner(in, bar, hooks)
{
    in.function_data = &listing;
    in.intl = script::read_intl(profile, host::locale_intl_defaults());
    // The show command of every program started goes to its first window.
    dll.on_started([this](int pid, int show) { desktop.apply_show_command(pid, static_cast<platform::ShowCommand>(show)); });
}

void NewLarkState::create_browser(const QFont& display_font, const browser::TextMetrics& measured)
{
    font = display_font;
    metrics = measured;
    // WM_CREATE: the process's current directory becomes the browser's current path.
    listing.current_path = browser::current_drive_and_directory(*fs);
    browser = std::make_unique<browser::Browser>(listing, *fs, dialogs, launcher, metrics, in.intl);
}

} // namespace newlark
