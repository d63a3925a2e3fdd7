// What a menu command does to the browser before and after its run: remember the directory to
// return to, go back there, and ask for the listing to be refreshed.
#pragma once
#include "browser/listing.h"
#include "shell/run_hooks.h"

#include <functional>

namespace browser {

class BrowserRunHooks : public shell::RunHooks {
public:
    // refresh: posts the refresh message to the main window (nothing in a program without one).
    BrowserRunHooks(Listing& listing, platform::FileSystem& fs, std::function<void()> refresh = {})
        : m_listing(listing), m_fs(fs), m_refresh(std::move(refresh))
    {
    }

    void save_return_directory() override { remember_return_directory(m_listing, m_fs); }
    bool change_to_return_directory() override;
    void refresh_browser() override;

private:
    Listing& m_listing;
    platform::FileSystem& m_fs;
    std::function<void()> m_refresh;
};

} // namespace browser
