#include "browser/file_list.h"

#include "browser/entry_text.h"
#include "platform/case_folding.h"
#include "platform/dos_names.h"
#include "platform/utf8_text.h"
#include "platform/text_columns.h"

#include <algorithm>

namespace browser {

namespace {

// Division rounding toward minus infinity, so a position before the first visible entry lies
// in a column to the left of the window rather than in the first one.
long long floor_div(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

FileList::FileList(Listing& listing, platform::FileSystem& fs, Launcher& launcher, const TextMetrics& metrics,
                   const script::IntlSettings& intl)
    : m_listing(listing), m_fs(fs), m_launcher(launcher), m_metrics(metrics), m_intl(intl)
{
}

int FileList::cell_width() const { return static_cast<int>(m_listing.column_width + 2) * m_metrics.char_width; }

// ---- layout -------------------------------------------------------------------------------

void FileList::resize(int width, int height, int scroll_bar_height)
{
    m_width = width;
    m_height = height;
    m_scroll_bar_height = scroll_bar_height;
    layout();
    // The class redraws the whole window on every change of size.
    m_invalid.add(client_rect());
}

// Whole columns that fit the client width, and rows below the half-line margin.
void FileList::fit_columns_and_rows()
{
    const int chars = m_metrics.char_width > 0 ? m_width / m_metrics.char_width : 0;
    m_columns = std::max(1, chars / static_cast<int>(m_listing.column_width + 2));
    const int lines = m_metrics.line_height() > 0 ? client_height() / m_metrics.line_height() : 0;
    m_rows = lines >= 2 ? lines - 1 : 1;
    m_cells = (m_columns + 1) * m_rows;
}

void FileList::layout()
{
    // Showing or hiding the scroll bar resizes the window; that resize must not start again.
    if (m_in_layout) return;
    m_in_layout = true;
    m_scroll.visible = false;
    m_scroll.maximum = 0;
    if (m_listing.column_width == 0) {
        // An empty listing in the SHORT display.
        m_columns = 1, m_rows = 2, m_cells = 3, m_columns_needed = 4;
        m_first_visible = 0;
        m_scroll.position = 0;
        m_in_layout = false;
        return;
    }
    fit_columns_and_rows();
    const long long entries = std::max<long long>(static_cast<long long>(m_listing.count()), 1);
    // The first estimate counts one column too many when the entries fill their last column:
    // it may show the scroll bar, which the second estimate, made for the smaller client
    // area, hides again.
    m_columns_needed = static_cast<int>(entries / m_rows + 1);
    m_scroll.maximum = std::max(0, m_columns_needed - m_columns);
    m_scroll.visible = m_scroll.maximum > 0;
    if (m_scroll.maximum > 0) {
        fit_columns_and_rows();
        m_columns_needed = static_cast<int>((entries - 1) / m_rows + 1);
        m_scroll.maximum = std::max(0, m_columns_needed - m_columns);
        m_scroll.visible = m_scroll.maximum > 0;
        // Stay on the column shown so far, as far as the new range allows.
        const int position = std::min(static_cast<int>(m_first_visible / m_rows), m_scroll.maximum);
        m_scroll.position = position;
        m_first_visible = static_cast<std::size_t>(position) * m_rows;
    } else {
        m_first_visible = 0;
        m_scroll.position = 0;
    }
    m_in_layout = false;
    load_visible_details();
}

void FileList::after_refresh()
{
    layout();
    m_scroll.position = 0;
    m_first_visible = 0;
    load_visible_details();
    m_invalid.add(client_rect());
}

void FileList::load_visible_details()
{
    // Only the LONG view shows details; the SIZE and DATE orders read them all when sorting.
    if (!stores() || m_listing.display_type != DisplayType::Long) return;
    const std::size_t end = std::min(m_listing.count(), m_first_visible + static_cast<std::size_t>(m_cells));
    for (std::size_t p = m_first_visible; p < end; ++p) read_details(m_listing, record_at(p));
}

// ---- scrolling ----------------------------------------------------------------------------

void FileList::scroll(ScrollCode code, int thumb_position)
{
    const int max = m_scroll.maximum;
    const int page = std::max(1, max / 4);
    int position = m_scroll.position;
    switch (code) {
    case ScrollCode::LineUp: position = std::max(0, position - 1); break;
    case ScrollCode::LineDown: position = std::min(max, position + 1); break;
    case ScrollCode::PageUp: position = std::max(0, position - page); break;
    case ScrollCode::PageDown: position = std::min(max, position + page); break;
    case ScrollCode::ThumbPosition: position = std::clamp(thumb_position, 0, max); break;
    case ScrollCode::Top: position = 0; break;
    case ScrollCode::Bottom: position = max; break;
    case ScrollCode::ThumbTrack:
    case ScrollCode::EndScroll: break;
    }
    set_scroll_position(position);
}

void FileList::set_scroll_position(int position)
{
    if (position == m_scroll.position) return;
    m_scroll.position = position;
    m_first_visible = static_cast<std::size_t>(position) * m_rows;
    load_visible_details();
    m_invalid.add(client_rect());
}

// ---- cells --------------------------------------------------------------------------------

Rect FileList::cell_rect(std::size_t position) const
{
    const long long offset = static_cast<long long>(position) - static_cast<long long>(m_first_visible);
    const long long column = floor_div(offset, m_rows);
    const long long row = offset - column * m_rows;
    const int w = cell_width();
    const int lh = m_metrics.line_height();
    const int x = static_cast<int>(column * w);
    const int y = static_cast<int>(row * lh + lh / 2);
    return {x, y, x + w, y + lh};
}

void FileList::update_cell(std::size_t position, std::optional<bool> marked)
{
    if (marked && stores() && position < m_listing.count()) record_at(position).marked = *marked ? 1 : 0;
    m_invalid.add(cell_rect(position));
}

void FileList::clear_marks()
{
    for (std::size_t p = 0; p < m_listing.count(); ++p)
        if (record_at(p).marked) update_cell(p, false);
}

void FileList::focus(std::size_t position)
{
    m_listing.cursor = position;
    const FileRecord& record = record_at(position);
    m_listing.current_file_name = record.name;
    m_listing.current_file_attributes = record.attributes;
}

void FileList::scroll_into_view()
{
    // Each step must move the view; a layout that cannot reach the cursor ends the loop.
    while (m_listing.cursor < m_first_visible) {
        const int before = m_scroll.position;
        scroll(ScrollCode::LineUp);
        if (m_scroll.position == before) break;
    }
    while (m_listing.cursor >= m_first_visible + static_cast<std::size_t>(m_rows) * m_columns) {
        const int before = m_scroll.position;
        scroll(ScrollCode::LineDown);
        if (m_scroll.position == before) break;
    }
}

// ---- DirPaint -----------------------------------------------------------------------------

void FileList::paint(Canvas& canvas, const Rect& update) const
{
    if (!stores()) return;
    // Text drawn a pixel to the right and the frame reach past a cell's edges, so the cells
    // just left of and above the update rectangle are drawn too.
    const Rect wide{update.left - m_metrics.char_width, update.top - m_metrics.char_height, update.right,
                    update.bottom};
    const std::size_t count = m_listing.count();
    std::size_t position = m_first_visible;
    int drawn = 0;
    for (int column = 0; column <= m_columns; ++column) {
        for (int row = 0; row < m_rows; ++row, ++position, ++drawn) {
            if (position >= count || drawn >= m_cells) return;
            const Rect cell = cell_rect(position);
            if (cell.meets(wide)) paint_cell(canvas, position, cell);
        }
    }
}

void FileList::paint_cell(Canvas& canvas, std::size_t position, const Rect& cell) const
{
    // Painting only reads the listing: the details a LONG cell shows were loaded when the list
    // was laid out or scrolled (load_visible_details).
    const FileRecord& record = record_at(position);
    const int cw = m_metrics.char_width;
    if (m_listing.display_type != DisplayType::Pcx) {
        const std::string text = entry_text(m_listing, record, m_intl);
        canvas.text(cell.left, cell.top, text, TextBackground::Opaque);
        // The emphasised part once more, a pixel to the right, on the same cells: it reads bold.
        if (const auto range = emphasis(m_listing, record)) {
            const std::string_view part = platform::text_in_columns(text, range->first, range->last);
            if (!part.empty()) {
                const auto column = platform::text_columns(std::string_view(text).substr(0, part.data() - text.data()));
                canvas.text(cell.left + static_cast<int>(column) * cw + 1, cell.top, part, TextBackground::Transparent);
            }
        }
    }
    if (position == m_listing.cursor)
        canvas.rectangle({cell.left + cw / 2, cell.top, cell.right - cw / 2, cell.bottom},
                         Pen{PenStyle::Dotted, Colour::WindowText}, std::nullopt);
    // After the frame, so that a marked cursor shows an inverted frame.
    if (record.marked) canvas.invert(cell);
}

// ---- DirWnd -------------------------------------------------------------------------------

void FileList::mouse(MouseEvent event, int x, int y, ShiftKey shift)
{
    if (!stores()) return;
    switch (event) {
    case MouseEvent::LeftDown:
        m_mark_value = MarkValue::Undecided;
        hit_test(event, x, y, shift);
        break;
    case MouseEvent::RightDown:
        m_mark_value = MarkValue::Undecided;
        m_right_sweep = true;
        m_capture = true;
        hit_test(event, x, y, shift);
        break;
    case MouseEvent::Move:
        if (m_right_sweep) hit_test(event, x, y, shift);
        break;
    case MouseEvent::LeftDoubleClick:
        m_left_double_click = true;
        m_capture = true;
        break;
    case MouseEvent::LeftUp:
        if (m_left_double_click) {
            m_left_double_click = false;
            m_capture = false;
            run_focused(show::Normal);
        }
        break;
    case MouseEvent::RightDoubleClick:
        m_right_double_click = true;
        m_capture = true;
        break;
    case MouseEvent::RightUp:
        m_right_sweep = false;
        m_capture = false;
        if (m_right_double_click) {
            m_right_double_click = false;
            run_focused(show::MinNoActive);
        }
        break;
    }
}

void FileList::hit_test(MouseEvent event, int x, int y, ShiftKey shift)
{
    if (m_metrics.char_width <= 0 || m_metrics.line_height() <= 0) return;
    update_cell(m_listing.cursor);
    // The text starts one character in: character column 0 and the margin above the first row
    // hit nothing.
    const long long k = x / m_metrics.char_width - 1;
    const long long dy = y - m_metrics.line_height() / 2;
    if (event == MouseEvent::LeftDown && shift == ShiftKey::Released) {
        clear_marks();
        m_mark_value = MarkValue::Mark;
    }
    if (k < 0 || dy < 0) return;
    const long long column = k / static_cast<long long>(m_listing.column_width + 2);
    const long long row = dy / m_metrics.line_height();
    if (column > m_columns || row >= m_rows) return;
    const std::size_t p = m_first_visible + static_cast<std::size_t>(column * m_rows + row);
    if (p >= m_listing.count()) return;
    if (m_mark_value == MarkValue::Undecided)
        m_mark_value = record_at(p).marked ? MarkValue::Unmark : MarkValue::Mark;
    update_cell(p, m_mark_value == MarkValue::Mark);
    focus(p);
}

void FileList::run_focused(int show_command)
{
    const bool directory = (m_listing.current_file_attributes & platform::attr::Directory) != 0;
    m_launcher.launch(show_command, m_listing.current_file_name, directory ? EntryKind::Directory : EntryKind::File);
}

// ---- keys ---------------------------------------------------------------------------------

void FileList::key_down(Key key, ShiftKey shift)
{
    switch (key) {
    case Key::Space: toggle_cursor_mark(); break;
    case Key::Enter: run_focused(shift == ShiftKey::Held ? show::MinNoActive : show::Normal); break;
    case Key::Backspace: go_to_parent(); break;
    default: move_cursor(key, shift); break;
    }
}

void FileList::move_cursor(Key key, ShiftKey shift)
{
    const long long count = static_cast<long long>(m_listing.count());
    if (count == 0 || !stores()) return;
    update_cell(m_listing.cursor);
    if (shift == ShiftKey::Released) clear_marks();

    const long long cursor = static_cast<long long>(m_listing.cursor);
    const long long page = static_cast<long long>(m_rows) * m_columns;
    long long p = cursor;
    bool backward = false;
    switch (key) {
    case Key::PageUp: p = cursor - page, backward = true; break;
    case Key::PageDown: p = cursor + page; break;
    case Key::End: p = count - 1; break;
    case Key::Home: p = 0, backward = true; break;
    case Key::Left: p = cursor - m_rows, backward = true; break;
    case Key::Right: p = cursor + m_rows; break;
    case Key::Up: p = cursor - 1, backward = true; break;
    case Key::Down: p = cursor + 1; break;
    default: return;
    }
    // A cursor left beyond the end by an outside change still lands on an entry.
    p = std::clamp(p, 0LL, count - 1);

    if (shift == ShiftKey::Released) {
        update_cell(static_cast<std::size_t>(p), true);
    } else if (backward) {
        for (long long q = p; q < cursor; ++q) update_cell(static_cast<std::size_t>(q), true);
    } else {
        for (long long q = cursor + 1; q <= p; ++q) update_cell(static_cast<std::size_t>(q), true);
    }
    focus(static_cast<std::size_t>(p));
    scroll_into_view();
}

void FileList::toggle_cursor_mark()
{
    if (m_listing.count() == 0 || !stores()) return;
    update_cell(m_listing.cursor);
    if (m_listing.cursor >= m_listing.count()) m_listing.cursor = 0;
    update_cell(m_listing.cursor, !record_at(m_listing.cursor).marked);
}

void FileList::go_to_parent()
{
    const std::string& path = m_listing.current_path;
    if (path.size() <= 3) return;
    std::size_t cut = std::string::npos;
    for (std::size_t i = path.size() - 1; i > 1; --i) {
        if (path[i] == '\\') {
            cut = i;
            break;
        }
    }
    if (cut == std::string::npos) return;
    // The root keeps its "\".
    const std::string parent = path.substr(0, cut == 2 ? 3 : cut);
    change_listing_directory(m_listing, m_fs, parent);
    if (on_path_changed) on_path_changed();
    if (on_refresh_request) on_refresh_request();
}

void FileList::char_typed(char32_t code, CtrlKey ctrl)
{
    if (ctrl == CtrlKey::Held) {
        if (code >= 1 && code <= 26 && on_drive_key) on_drive_key(static_cast<int>(code) - 1);
        return;
    }
    if (!starts_search(code)) return;
    first_letter_search(platform::fold_char(code));
}

bool FileList::starts_search(char32_t code)
{
    if (code < 0x80) {
        const char letter = platform::upper_case(static_cast<char>(code));
        return letter >= '!' && letter <= 'Z';
    }
    return code >= 0xA0;
}

void FileList::first_letter_search(char32_t folded)
{
    if (!stores()) return;
    const std::size_t count = m_listing.count();
    const std::size_t cursor = m_listing.cursor;
    // Host names keep their letter case: the initials are compared folded. A byte that is not
    // UTF-8 is drawn as its Latin-1 character and found as that character.
    const auto begins = [&](std::size_t p) {
        const std::string& name = record_at(p).name;
        return !name.empty() && platform::fold_char(platform::char_at(name, 0).code) == folded;
    };
    std::optional<std::size_t> found;
    for (std::size_t p = cursor + 1; p < count && !found; ++p)
        if (begins(p)) found = p;
    for (std::size_t p = 0; p < std::min(cursor, count) && !found; ++p)
        if (begins(p)) found = p;
    if (!found) return;
    if (cursor < count) update_cell(cursor, false);
    focus(*found);
    update_cell(*found, true);
    scroll_into_view();
}

} // namespace browser
