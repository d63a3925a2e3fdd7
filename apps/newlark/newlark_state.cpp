#include "apps/newlark/newlark_state.h"

namespace newlark {

namespace {
platform::Services services_of(NewLarkState& s)
{
    return platform::Services{s.dialogs, s.pump,        s.clock,     s.environment, s.profile, s.input,
                              s.files,   s.menu_source, *s.fs,       s.clipboard,   s.dll,     s.workdir, s.desktop};
}
} // namespace

NewLarkState::NewLarkState(const std::string& profile_path, std::unique_ptr<host::HostFileSystem> file_system)
    : profile(profile_path), fs(std::move(file_system)), files(*fs),
      menu_source(host::menu_search_directories(profile_path)), workdir(*fs), dll(dialogs, workdir),
      in(services_of(*this)), launcher(in), hooks(listing, *fs, [this] {
          if (refresh_after_run) refresh_after_run();
      }),
      runner(in, bar, hooks)
{
    in.listing = &listing;
    in.intl = script::read_intl(profile);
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
