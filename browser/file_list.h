// The file list window's model: the listing in newspaper columns scrolled by whole columns,
// the focused entry with its dotted frame, inverted marks, the mouse (DirWnd), the keys the
// main window applies to the list, and painting (DirPaint) through a canvas.
#pragma once
#include "browser/canvas.h"
#include "browser/input_events.h"
#include "browser/invalidations.h"
#include "browser/launcher.h"
#include "browser/listing.h"
#include "browser/text_metrics.h"
#include "platform/file_system.h"
#include "script/intl_settings.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace browser {

struct ScrollBarState {
    bool visible = false; // shown while its range is above 0 ... 0
    int maximum = 0;
    int position = 0;
};

class FileList {
public:
    FileList(Listing& listing, platform::FileSystem& fs, Launcher& launcher, const TextMetrics& metrics,
             const script::IntlSettings& intl);

    // Ctrl+A ... Ctrl+Z: the drive bar's drive keys, with the drive index 0-25.
    std::function<void(int drive)> on_drive_key;
    // Backspace changed the current path: the path line repaints.
    std::function<void()> on_path_changed;
    // The refresh message is to be posted to the main window.
    std::function<void()> on_refresh_request;

    // WM_SIZE: the window's size with the scroll bar's area included, and the height the
    // horizontal scroll bar takes from the client area while it is shown.
    void resize(int width, int height, int scroll_bar_height);
    // Recomputes rows, columns and the scroll range for the listing as it is now. Layout,
    // scrolling and the refresh read the details the LONG view shows of the entries that come
    // into view and that the listing left unread (the only reads of the disk the list makes).
    void layout();
    // The list's part of the refresh: layout, back to the first column, whole list repainted.
    void after_refresh();

    void scroll(ScrollCode code, int thumb_position = 0);

    // DirPaint: draws the cells that meet the update rectangle (widened by one character to the
    // left and one line upward), from the listing as it is: painting never reads the disk.
    void paint(Canvas& canvas, const Rect& update) const;

    // DirWnd. Coordinates are client coordinates; while the mouse is captured they may lie
    // outside the window.
    void mouse(MouseEvent event, int x, int y, ShiftKey shift);
    void key_down(Key key, ShiftKey shift);
    // WM_CHAR: first-letter search, or with Ctrl the drive keys (codes 1-26). code is the
    // character typed (a letter beyond ASCII too).
    void char_typed(char32_t code, CtrlKey ctrl);
    // Whether a typed character starts a first-letter search: "!" to "Z" after upper-casing
    // ASCII, or any character beyond ASCII that is not a control character.
    static bool starts_search(char32_t code);

    // The cell of a display position, computed with the current first visible entry.
    Rect cell_rect(std::size_t position) const;
    Rect client_rect() const { return {0, 0, m_width, client_height()}; }

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int cells() const { return m_cells; }
    int columns_needed() const { return m_columns_needed; }
    std::size_t first_visible() const { return m_first_visible; }
    const ScrollBarState& scroll_bar() const { return m_scroll; }
    // Whether the list holds the mouse (right sweep, pending double-click).
    bool captured() const { return m_capture; }

    Invalidations& invalidations() { return m_invalid; }

private:
    enum class MarkValue { Undecided, Unmark, Mark };

    int client_height() const { return m_height - (m_scroll.visible ? m_scroll_bar_height : 0); }
    int cell_width() const;
    bool stores() const { return m_listing.allocated; }
    FileRecord& record_at(std::size_t position) { return m_listing.records[m_listing.index[position]]; }
    const FileRecord& record_at(std::size_t position) const { return m_listing.records[m_listing.index[position]]; }

    void fit_columns_and_rows();
    void set_scroll_position(int position);
    void update_cell(std::size_t position, std::optional<bool> marked = std::nullopt);
    void clear_marks();
    void focus(std::size_t position);
    void scroll_into_view();
    void hit_test(MouseEvent event, int x, int y, ShiftKey shift);
    void run_focused(int show_command);
    void move_cursor(Key key, ShiftKey shift);
    void toggle_cursor_mark();
    void go_to_parent();
    void first_letter_search(char32_t folded);
    void load_visible_details();
    void paint_cell(Canvas& canvas, std::size_t position, const Rect& cell) const;

    Listing& m_listing;
    platform::FileSystem& m_fs;
    Launcher& m_launcher;
    const TextMetrics& m_metrics;
    const script::IntlSettings& m_intl;

    int m_width = 0;
    int m_height = 0;
    int m_scroll_bar_height = 0;
    bool m_in_layout = false;

    int m_rows = 1;
    int m_columns = 1;
    int m_cells = 2;
    int m_columns_needed = 1;
    std::size_t m_first_visible = 0;
    ScrollBarState m_scroll;

    bool m_left_double_click = false;
    bool m_right_double_click = false;
    bool m_right_sweep = false;
    bool m_capture = false;
    MarkValue m_mark_value = MarkValue::Undecided;

    Invalidations m_invalid;
};

} // namespace browser
