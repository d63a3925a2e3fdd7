/*
 * Keeps the state of the directory tree window (top line, cursor, highlighted line, pending
 * action) and turns keys, clicks, scroll codes and menu ids into changes of it, while the host
 * does the real scrolling and repainting. Call create before size, since it sets the character and
 * line sizes used as divisors, and size before painting. A key or click enters the chosen
 * directory at once, but handing it to NewLark waits in m_pending until after_paint. Warnings of a
 * load are collected: menu_command shows them itself, whereas after create the owner calls
 * show_warnings.
 */
#include "tree/tree_window.h"

#include "platform/text_columns.h"
#include "tree/tree_strings.h"

#include <algorithm>

namespace tree {

namespace {

// The shared buffer holds 255 characters; a cut directory would name another one.
constexpr std::size_t SharedBufferText = 255;

// A negative count is taken as 0, because std::clamp needs its upper bound not to be below the
// lower one.
int line_bound(int value, int count) { return std::clamp(value, 0, std::max(count, 0)); }

} // namespace

std::string title_for(char drive) { return std::string(text::TitlePrefix) + drive + ":"; }

TreeWindow::TreeWindow(platform::FileSystem& fs, platform::BlDll& dll, TreeWindowHost& host)
    : m_fs(fs), m_dll(dll), m_host(host)
{
}

LoadHooks TreeWindow::hooks()
{
    // The warnings wait until the window shows the new tree as a whole: lines, title, scroll
    // bar and highlight.
    return LoadHooks{[this](bool on) { m_host.busy(on); }, [this](std::string_view t) { m_warnings.emplace_back(t); }};
}

void TreeWindow::show_warnings()
{
    // The list is emptied before the first warning is shown, so a nested call made from the host
    // shows nothing twice.
    const std::vector<std::string> warnings = std::move(m_warnings);
    m_warnings.clear();
    for (const std::string& w : warnings) m_host.warning(w);
}

void TreeWindow::load(int drive_number)
{
    // When the drive is not ready, load_drive returns false, and the old tree and title stay while
    // the caller carries on.
    if (m_tree.load_drive(m_fs, drive_number, hooks())) m_host.set_title(title_for(m_tree.drive()));
}

void TreeWindow::create(int char_width, int line_height)
{
    m_drives.clear();
    const platform::DriveTable table = m_fs.drive_table();
    // Table index 0 is drive A but drives are kept from 1, so C, at index 2, is stored as 3.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] & platform::drive_flag::Present) m_drives.push_back(static_cast<int>(i) + 1);
    m_cw = std::max(1, char_width);
    m_lh = std::max(1, line_height);
    const char current = m_fs.current_drive();
    if (current >= 'A' && current <= 'Z') {
        load(current - 'A' + 1);
        m_fs.change_directory(platform::DosPath{m_fs.current_drive(), "\\"});
    }
}

std::vector<DiskMenuEntry> TreeWindow::disk_menu() const
{
    std::vector<DiskMenuEntry> entries;
    bool separated = false;
    // With A, B, C and D the separator goes in before C; with C and Z alone, C is at index 0 and
    // none is added.
    for (std::size_t i = 0; i < m_drives.size(); ++i) {
        const int d = m_drives[i];
        // Hard disks stand apart from the diskette drives A and B.
        if (d > 2 && !separated) {
            separated = true;
            if (i > 0) entries.push_back(DiskMenuEntry{true, 0, {}});
        }
        entries.push_back(DiskMenuEntry{false, 100 + d, std::string(text::DriveItemPrefix) + static_cast<char>('A' + d - 1)});
    }
    return entries;
}

void TreeWindow::update_scroll_range()
{
    m_scroll_max = std::max(0, m_tree.node_count() - m_visible + 2);
    m_top = std::min(m_top, m_scroll_max);
    m_host.set_scroll_range(m_scroll_max);
}

void TreeWindow::size(int width, int height)
{
    m_width = width;
    m_height = height;
    m_visible = height / m_lh;
    update_scroll_range();
    m_host.set_scroll_position(m_top);
}

void TreeWindow::vscroll(ScrollCode code, int thumb)
{
    const int page = std::max(1, m_height / m_lh);
    int d = 0;
    switch (code) {
    case ScrollCode::LineUp: d = -1; break;
    case ScrollCode::LineDown: d = 1; break;
    case ScrollCode::PageUp: d = -page; break;
    case ScrollCode::PageDown: d = page; break;
    case ScrollCode::ThumbTrack: d = thumb - m_top; break;
    case ScrollCode::Top: d = -m_top; break;
    case ScrollCode::Bottom: d = m_scroll_max - m_top; break;
    case ScrollCode::ThumbPosition: d = 0; break;
    }
    // Cuts the step to what the range allows: from top 30 with a maximum of 32, a page of 10
    // becomes 2. The host must get this real distance, or its pixels would no longer match m_top.
    d = std::clamp(m_top + d, 0, m_scroll_max) - m_top;
    if (d == 0) return;
    m_top += d;
    m_host.scroll_client(-m_lh * d);
    m_host.set_scroll_position(m_top);
    m_host.update_now();
}

void TreeWindow::paint(TreeCanvas& canvas, const ClientRect& update) const
{
    const int first = std::max(0, update.top / m_lh + m_top - 1);
    const int last = std::min(m_top + update.bottom / m_lh, m_tree.node_count());
    const int indent = m_cw * 3;
    // Lines go from top to bottom because a connector starts m_lh / 6 above its own row, inside
    // its parent's text cell when the parent is the line above; text drawn later would cover it.
    for (int line = first; line <= last; ++line) {
        const NodeNumber n = m_tree.line_node(line);
        const Node& node = m_tree.node(n);
        const int level = node.level;
        const int y = m_lh * (line - m_top);
        canvas.text(indent * level + m_cw / 6, y, node.name(),
                    line == m_selected ? TextColours::Swapped : TextColours::Normal);
        // The lines of the ancestors that have more subdirectories below this one.
        for (NodeNumber a = node.parent; a != 0; a = m_tree.node(a).parent) {
            const Node& anc = m_tree.node(a);
            if (anc.next == 0) continue;
            const int x = indent * (anc.level - 1) + m_cw / 2 + 1;
            canvas.line(x, y - m_lh / 6, x, y + m_lh);
        }
        if (level >= 1) {
            const int x = indent * (level - 1) + m_cw / 2 + 1;
            // A next sibling needs the line to run on to its row. At line height 12 and y 24 it
            // spans 22 to 36, or stops at 30 for the last sibling.
            canvas.line(x, y - m_lh / 6, x, node.next ? y + m_lh : y + m_lh / 2);
            canvas.line(x, y + m_lh / 2, indent * level + 1, y + m_lh / 2);
        }
    }
}

void TreeWindow::after_paint()
{
    // Cleared before the action runs, so that a further paint cannot carry it out a second time.
    const Action a = m_pending;
    m_pending = Action::None;
    if (a != Action::None) carry_out(a);
}

void TreeWindow::key_down(Key key, Shift shift)
{
    const int count = m_tree.node_count();
    switch (key) {
    case Key::Enter: m_pending = shift == Shift::Held ? Action::SendToOther : Action::SendToFirst; break;
    case Key::PageUp:
        vscroll(ScrollCode::PageUp);
        m_cursor = std::max(0, m_top);
        break;
    case Key::PageDown:
        vscroll(ScrollCode::PageDown);
        // The bound matters in a very low window: with one visible line and 40 directories m_top
        // can reach 41, one past the last line.
        m_cursor = std::min(m_top, count);
        break;
    case Key::End:
        vscroll(ScrollCode::Bottom);
        m_cursor = count;
        break;
    case Key::Home:
        vscroll(ScrollCode::Top);
        m_cursor = 0;
        break;
    case Key::Up:
        if (m_cursor <= m_top) vscroll(ScrollCode::LineUp);
        if (m_cursor > 0) --m_cursor;
        break;
    case Key::Down:
        // Tested before the cursor moves: with top 0, ten visible lines and the cursor on 9, the
        // window scrolls to top 1 and the cursor goes to 10, again the bottom row.
        if (m_cursor + 1 >= m_top + m_visible) vscroll(ScrollCode::LineDown);
        if (m_cursor < count) ++m_cursor;
        break;
    case Key::Other: break;
    }
    // Runs for every key, Enter included, so the highlight catches up with a cursor that a click
    // beside a name had moved alone, and the directory is entered again before it is sent.
    m_selected = m_cursor;
    // A directory that cannot be entered is not handed over: NewLark would get another one.
    if (select_line(m_selected) == Selected::Refused) m_pending = Action::None;
}

void TreeWindow::button_down(int x, int y, Button button)
{
    // Division rounds towards zero, so a small negative position would otherwise count as column
    // or row 0.
    if (x < 0 || y < 0) return;
    // Below the last line there is nothing to choose.
    const int line = y / m_lh + m_top;
    if (line > m_tree.node_count()) return;
    m_cursor = line;
    const int k = x / m_cw;
    const Node& node = m_tree.node(m_tree.line_node(m_cursor));
    const int level3 = 3 * node.level;
    // On or near the name: from one column before it to the tenth column of it, or to one
    // column past a longer host name (in display columns).
    const int reach = std::max(10, static_cast<int>(platform::text_columns(node.name())) + 1);
    // At level 1 a short name takes columns 2 to 12; a name 12 columns wide has a reach of 13 and
    // takes 2 to 15.
    if (level3 - 2 < k && k < level3 + reach) {
        m_selected = m_cursor;
        if (select_line(m_selected) != Selected::Refused)
            m_pending = button == Button::Left ? Action::SendToFirst : Action::SendToOther;
    }
}

TreeWindow::Selected TreeWindow::select_line(int line)
{
    const NodeNumber n = m_tree.line_node(line);
    // The root needs its own case, as full_path without a drive letter gives an empty string for
    // it.
    const std::string path = line == 0 ? std::string("\\") : m_tree.full_path(n, 0);
    const platform::DosPath dir{m_tree.drive(), path};
    Selected outcome = Selected::Entered;
    if (!m_fs.change_directory(dir)) {
        const std::optional<std::uint8_t> attributes = m_fs.attributes(dir);
        // A failed change alone does not tell the two cases apart: if the path still has the
        // directory attribute it was refused, otherwise it counts as vanished.
        outcome = attributes && (*attributes & platform::attr::Directory) ? Selected::Refused : Selected::Vanished;
    }
    if (outcome == Selected::Refused) m_host.beep(); // it stays, and the highlight moves onto it
    if (outcome == Selected::Vanished) {
        // The directory has vanished: it leaves the tree with everything below it.
        m_tree.remove_vanished(n);
        const int count = m_tree.node_count();
        m_cursor = line_bound(m_cursor, count);
        m_selected = line_bound(m_selected, count);
        m_previous_selected = line_bound(m_previous_selected, count);
        update_scroll_range();
        m_host.set_scroll_position(m_top);
        m_host.invalidate_all();
        return outcome;
    }
    const int low = std::min(m_previous_selected, line);
    const int high = std::max(m_previous_selected, line);
    m_previous_selected = line;
    // A band outside the window would never be painted, and the pending action waits for
    // the paint: then the whole window is painted instead.
    if (high < m_top || low > m_top + m_visible) {
        m_host.invalidate_all();
        return outcome;
    }
    m_host.invalidate(ClientRect{0, m_lh * (low - m_top), m_width, m_lh * (high - m_top + 1)});
    return outcome;
}

void TreeWindow::carry_out(Action action)
{
    platform::WindowId w = m_dll.find_baylark_window(0);
    // Searches on from the window found first; when there is no second one the result is 0, and a
    // new NewLark is started below.
    if (action == Action::SendToOther) w = m_dll.find_baylark_window(w);
    if (w == 0) {
        // NewLark starts in the directory just entered, the current one.
        m_dll.ignite_baylark("");
        return;
    }
    const std::string dir = platform::current_drive_and_directory(m_fs);
    if (dir.size() > SharedBufferText) {
        m_host.beep();
        return;
    }
    // The text must be in the shared buffer before the message goes out, because the message
    // itself does not carry the directory.
    m_dll.dirdllcopy_write(dir);
    m_dll.send_message(w, platform::ProgramMessage{platform::wm::Syscommand, platform::sc::DirectoryExchange, 1});
}

void TreeWindow::menu_command(int id)
{
    if (id < command::FirstDrive || id > command::LastDrive) return;
    load(id - 100);
    vscroll(ScrollCode::Top);
    m_cursor = m_selected = m_top = 0;
    m_scroll_max = std::max(0, m_tree.node_count() - m_visible + 2);
    m_host.set_scroll_range(m_scroll_max);
    m_host.set_scroll_position(0);
    m_host.invalidate_all();
    show_warnings();
}

void TreeWindow::system_command(int id)
{
    if (id == command::About) m_host.show_about();
}

} // namespace tree
