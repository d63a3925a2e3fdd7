/*
 * Carries a menu run's directory return and refresh to the browser; the Pcx display type or an
 * empty callback means no refresh.
 */
#include "browser/browser_run_hooks.h"

namespace browser {

bool BrowserRunHooks::change_to_return_directory()
{
    return browser::change_to_return_directory(m_listing, m_fs) == err::None;
}

void BrowserRunHooks::refresh_browser()
{
    if (m_listing.display_type == DisplayType::Pcx) return;
    if (m_refresh) m_refresh();
}

} // namespace browser
