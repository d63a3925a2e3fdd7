// The main window's directory browser: the drive bar, the path line and the file list wired
// together, their layout, and the refresh message that re-reads the listing.
#pragma once
#include "browser/drive_bar.h"
#include "browser/file_list.h"
#include "browser/path_line.h"

namespace browser {

class Browser {
public:
    Browser(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, Launcher& launcher,
            const TextMetrics& metrics, const script::IntlSettings& intl, DisplayTraits display = {});
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // The main window's creation and every WM_SIZE: places and sizes the three children. The
    // current path is read again first, since the path placement depends on its length.
    const ChildLayout& lay_out(int width, int height, int scroll_bar_height);
    const ChildLayout& layout() const { return m_layout; }

    // Whether a refresh message waits (posted by a drive change, the path line or Backspace).
    bool refresh_pending() const { return m_refresh_pending; }
    void request_refresh() { m_refresh_pending = true; }
    // The refresh message's handler: re-read and re-sort the listing, lay out the list again,
    // back to its first column, all repainted.
    void refresh();

    Listing& listing() { return m_listing; }

private:
    Listing& m_listing;
    platform::FileSystem& m_fs;
    platform::Dialogs& m_dialogs;
    const TextMetrics& m_metrics;
    ChildLayout m_layout;
    bool m_refresh_pending = false;

public:
    DriveBar drive_bar;
    PathLine path_line;
    FileList file_list;
};

} // namespace browser
