/*
 * Connects the drive bar, path line and file list, which reach one another through callbacks set
 * here. A path change repaints the path line at once, while a refresh request only sets a flag
 * that refresh() later clears. Layout runs from the current path to the child rectangles and then
 * to each child.
 */
#include "browser/browser.h"

namespace browser {

Browser::Browser(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, Launcher& launcher,
                 const TextMetrics& metrics, const script::IntlSettings& intl, DisplayTraits display)
    : m_listing(listing), m_fs(fs), m_dialogs(dialogs), m_metrics(metrics), drive_bar(listing, fs, dialogs, metrics, display),
      path_line(listing, fs, metrics), file_list(listing, fs, launcher, metrics, intl)
{
    // The callbacks capture this, so a copied Browser would still call back into the original;
    // copying is deleted for that reason.
    drive_bar.on_refresh_request = [this] { request_refresh(); };
    drive_bar.on_path_changed = [this] { path_line.repaint(); };
    path_line.on_refresh_request = [this] { request_refresh(); };
    file_list.on_refresh_request = [this] { request_refresh(); };
    file_list.on_path_changed = [this] { path_line.repaint(); };
    file_list.on_drive_key = [this](int drive) { drive_bar.drive_key(drive); };
}

const ChildLayout& Browser::lay_out(int width, int height, int scroll_bar_height)
{
    m_listing.current_path = current_drive_and_directory(m_fs);
    m_layout = layout_children(width, height, drive_bar.drive_count(), m_listing.current_path.size(),
                               m_metrics);
    drive_bar.apply_layout(m_layout);
    const Rect& p = m_layout.path_line;
    path_line.set_placement(m_layout.path_beside_bar ? PathPlacement::BesideBar : PathPlacement::BelowBar,
                            p.right - p.left, p.bottom - p.top);
    const Rect& l = m_layout.file_list;
    file_list.resize(l.right - l.left, l.bottom - l.top, scroll_bar_height);
    return m_layout;
}

void Browser::refresh()
{
    // Cleared before the work starts, so that a request made during the refresh stays pending.
    m_refresh_pending = false;
    // Kept before the listing is read again, as the comparison below needs the old path to tell
    // whether the path line is out of date.
    const std::string before = m_listing.current_path;
    refresh_listing(m_listing, m_fs, m_dialogs, platform::Owner::MainWindow);
    file_list.after_refresh();
    if (m_listing.current_path != before) path_line.repaint();
    // A drive changed by a run, a directory exchange or BL-TREE shows in the bar too.
    drive_bar.follow_path();
}

} // namespace browser
