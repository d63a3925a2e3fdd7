// The drive bar's model: one small disk picture per drive with its letter, the selected drive
// inverted, "<<" and ">>" with a sliding window of drives when the bar is too narrow; the mouse,
// the drive change with its free-space check and the Ctrl+letter drive keys. Also the layout
// of the main window's three children.
#pragma once
#include "browser/canvas.h"
#include "browser/input_events.h"
#include "browser/invalidations.h"
#include "browser/listing.h"
#include "browser/text_metrics.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace browser {

// Where the main window puts the drive bar, the path line and the file list.
struct ChildLayout {
    Rect drive_bar;
    Rect path_line;
    Rect file_list;
    bool all_drives_fit = true;
    int visible_drives = 0;
    bool path_beside_bar = false;
};

// W and H are the main window's client size; path_length the current path's length.
ChildLayout layout_children(int width, int height, int drive_count, std::size_t path_length,
                            const TextMetrics& metrics);

// What the display offers the pictures.
struct DisplayTraits {
    int colour_count = 256;  // the device's NUMCOLORS: 16 or fewer paints the bodies white
    int windows_major = 3;   // above 2 the bodies get a raised look
};

enum class BarRepaint { No, Yes };

class DriveBar {
public:
    DriveBar(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, const TextMetrics& metrics,
             DisplayTraits display = {});

    // The drive change made the current path new: the path line repaints.
    std::function<void()> on_path_changed;
    // The refresh message is to be sent to the main window.
    std::function<void()> on_refresh_request;

    // WM_CREATE: the current path's drive is selected.
    void created();
    // The current path changed elsewhere (a run, a directory exchange): the selected drive
    // follows its first letter, the bar repainted when that is another drive. Not during a drag.
    void follow_path();
    // The all-fit decision, the visible drives and the bar's size, from the child layout.
    void apply_layout(const ChildLayout& layout);

    void paint(Canvas& canvas);
    // Left button press, move and release in bar coordinates (y = 0 at the bar's top).
    void mouse(MouseEvent event, int x, int y);
    // Ctrl+A ... Ctrl+Z with the drive index 0-25: 542 for a drive that does not exist.
    void drive_key(int drive);
    // Makes drive d current if it has a medium, then refreshes the browser.
    void change_drive(int drive, BarRepaint repaint);

    const platform::DriveTable& drive_table() const { return m_table; }
    int drive_count() const { return m_count; }
    int selected_drive() const { return m_selected; }
    int first_visible_drive() const { return m_first_visible; }
    int visible_drives() const { return m_visible; }
    bool all_drives_fit() const { return m_all_fit; }
    bool dragging() const { return m_dragging; }
    Rect bar_rect() const { return {0, 0, m_width, m_height}; }

    Invalidations& invalidations() { return m_invalid; }

private:
    int path_drive() const;
    int gap() const;
    std::optional<int> nth_shown_drive(int n) const;
    void start_dragging(int x, int y);
    void track(int x, int y);
    void repaint() { m_invalid.add(bar_rect()); }
    void picture(Canvas& canvas, int x, int drive) const;

    Listing& m_listing;
    platform::FileSystem& m_fs;
    platform::Dialogs& m_dialogs;
    const TextMetrics& m_metrics;
    DisplayTraits m_display;

    platform::DriveTable m_table{};
    int m_count = 0;
    int m_selected = 2;
    int m_last_painted = -1;
    bool m_all_fit = true;
    int m_visible = 0;
    int m_first_visible = 0;
    bool m_dragging = false;
    int m_width = 0;
    int m_height = 0;

    Invalidations m_invalid;
};

} // namespace browser
