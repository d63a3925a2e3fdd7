/*
 * Computes the rectangles of the main window's three children and keeps the bar's selection in
 * step with the listing's current path. apply_layout brings in the size and mode; paint and track
 * then use the same slot arithmetic, so a change to one must be made in the other. A press starts
 * a drag that moves only m_selected, and the release hands that drive to change_drive, where the
 * drive keys end up too. State changes don't draw: repaint queues the bar's rectangle, and paint
 * records what it drew in m_last_painted.
 */
#include "browser/drive_bar.h"

#include "script/drive_selection.h"
#include "script/error_report.h"
#include "script/messages.h"

#include <algorithm>
#include <string>

namespace browser {

namespace fl = platform::drive_flag;

ChildLayout layout_children(int width, int height, int drive_count, std::size_t path_length,
                            const TextMetrics& metrics)
{
    const int cw = metrics.char_width;
    const int h = metrics.char_height;
    ChildLayout out;
    // An unmeasured font lays nothing out: every size below is in its units.
    if (cw <= 0 || h <= 0) return out;
    // Each picture takes a slot of six characters, plus one for the margin: 3 drives at 8 pixels a
    // character need 152 pixels.
    const int bar = cw * drive_count * 6 + cw;
    if (width < bar) {
        out.all_drives_fit = false;
        // Four characters are set aside before whole slots are counted: 240 pixels at 8 a
        // character give (30 - 4) / 6 = 4 drives. A tiny width truncates to 0, not to a negative
        // count.
        out.visible_drives = (width / cw - 4) / 6;
        out.path_beside_bar = false;
    } else {
        out.all_drives_fit = true;
        out.visible_drives = drive_count;
        out.path_beside_bar = width >= bar + (static_cast<int>(path_length) + 2) * cw;
    }
    const int d = 3 * h / 2;
    if (out.path_beside_bar) {
        out.drive_bar = {0, 0, bar, d};
        out.path_line = {bar, 0, bar + width, d};
        out.file_list = {0, d, width, std::max(d, height)};
    } else {
        out.drive_bar = {0, 0, width, d};
        out.path_line = {0, d, width, d + h};
        out.file_list = {0, d + h, width, std::max(d + h, height)};
    }
    return out;
}

DriveBar::DriveBar(Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs, const TextMetrics& metrics,
                   DisplayTraits display)
    : m_listing(listing), m_fs(fs), m_dialogs(dialogs), m_metrics(metrics), m_display(display),
      m_table(fs.drive_table())
{
    m_count = static_cast<int>(std::count_if(m_table.begin(), m_table.end(),
                                             [](std::uint8_t f) { return (f & fl::Present) != 0; }));
    m_visible = m_count;
    created();
}

void DriveBar::created() { m_selected = path_drive(); }

void DriveBar::follow_path()
{
    if (m_dragging) return;
    m_selected = path_drive();
    // Comparing with the last painted drive, not the previous selection, also catches a change
    // that was never drawn.
    if (m_selected != m_last_painted) repaint();
}

int DriveBar::path_drive() const
{
    const std::string& path = m_listing.current_path;
    const char letter = path.empty() ? m_fs.current_drive() : platform::upper_case(path[0]);
    // A path that doesn't begin with a letter, such as a UNC name, falls back to index 2, drive C.
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : 2;
}

void DriveBar::apply_layout(const ChildLayout& layout)
{
    m_all_fit = layout.all_drives_fit;
    m_visible = layout.visible_drives;
    m_width = layout.drive_bar.right - layout.drive_bar.left;
    m_height = layout.drive_bar.bottom - layout.drive_bar.top;
    // A wider bar keeps its last drive in view instead of leaving slots empty.
    m_first_visible = std::clamp(m_first_visible, 0, std::max(0, m_count - m_visible));
    repaint();
}

// The space between two pictures in scroll mode.
int DriveBar::gap() const
{
    // After four characters per picture and five more set aside, the rest is shared among one more
    // gap than there are pictures, which also keeps the divisor above zero when none is visible.
    // Width 240, 8 pixels a character, 4 pictures: (240 - 128 - 40) / 5 = 14.
    const int cw = m_metrics.char_width;
    return (m_width - 4 * cw * m_visible - 5 * cw) / (m_visible + 1);
}

std::optional<int> DriveBar::nth_shown_drive(int n) const
{
    // Only shown drives count n down, since && skips the decrement for the others: with A, C and D
    // shown, n = 1 returns 2.
    for (int d = 0; d < 26; ++d)
        if ((m_table[d] & fl::Shown) && n-- == 0) return d;
    return std::nullopt;
}

// ---- painting -----------------------------------------------------------------------------

void DriveBar::paint(Canvas& canvas)
{
    const int cw = m_metrics.char_width;
    const int q = m_metrics.char_height / 4;
    if (m_all_fit) {
        int j = 0;
        for (int d = 0; d < 26; ++d)
            if (m_table[d] & fl::Shown) picture(canvas, (6 * j++ + 1) * cw, d);
    } else {
        canvas.text(cw, q, "<<", TextBackground::Opaque);
        canvas.text(m_width - 3 * cw, q, ">>", TextBackground::Opaque);
        const int g = gap();
        int skip = m_first_visible;
        int j = 0;
        for (int d = 0; d < 26 && j < m_visible; ++d) {
            if (!(m_table[d] & fl::Shown)) continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            // With a gap of 14 and 8-pixel characters the pictures start at 30, 76, 122 and so on;
            // track divides by the same 46-pixel pitch.
            picture(canvas, (g + 4 * cw) * j + g + 2 * cw, d);
            ++j;
        }
    }
    m_last_painted = m_selected;
}

void DriveBar::picture(Canvas& canvas, int x, int drive) const
{
    const int cw = m_metrics.char_width;
    const int h = m_metrics.char_height;
    const int q = h / 4;
    const std::uint8_t flags = m_table[drive];
    const bool selected = drive == m_selected;
    const Pen white{PenStyle::Solid, Colour::White};
    const Pen black{PenStyle::Solid, Colour::Black};

    canvas.text(x + 2, q, std::string(1, static_cast<char>('A' + drive)), TextBackground::Opaque);
    // The inversion comes after the letter and before the body: the letter turns with its
    // background, while the body is painted over it in its own colours.
    if (selected) canvas.invert({x, 1, x + 5 * cw, 3 * h / 2});
    const Pen body{PenStyle::Solid, selected ? Colour::Window : Colour::WindowText};
    const Colour fill = m_display.colour_count <= 16 ? Colour::White : Colour::Grey;
    canvas.rectangle({x + cw + 4, q, x + 4 * cw + 4, q + h}, body, fill);
    if (m_display.windows_major > 2) {
        canvas.rectangle({x + cw + 5, q + 1, x + cw + cw / 4 + 5, q + h - 1}, white, Colour::White);
        canvas.rectangle({x + cw + 5, q + 1, x + 4 * cw + 3, q + h / 8 + 2}, white, Colour::White);
        canvas.rectangle({x + cw + cw / 4 + 5, q + h - h / 8 - 2, x + 4 * cw + 3, q + h - 1}, black, Colour::Black);
        canvas.rectangle({x + 4 * cw - cw / 4 + 3, q + h / 8 + 1, x + 4 * cw + 3, q + h - 1}, black, Colour::Black);
    }
    if (flags & fl::Remote) return;
    if (flags & fl::Removable) {
        canvas.rectangle({x + 2 * cw + 4, (h - q) - 2, x + 3 * cw + 4, (h - q) + 1}, black, Colour::Black);
        canvas.rectangle({x + cw + cw / 2 + 4, (h - q) - 1, x + 4 * cw - cw / 2 + 4, h - q}, black, Colour::Black);
    } else {
        canvas.rectangle({x + 2 * cw + cw / 2 + 4, h - 3, x + 3 * cw + cw / 2 + 4, h}, black, Colour::Black);
    }
}

// ---- mouse --------------------------------------------------------------------------------

void DriveBar::mouse(MouseEvent event, int x, int y)
{
    const int cw = m_metrics.char_width;
    // track divides by the character width, so an unmeasured font must stop here.
    if (cw <= 0 || m_metrics.char_height <= 0) return;
    switch (event) {
    case MouseEvent::LeftDown:
        if (!m_all_fit) {
            if (x < 3 * cw) {
                m_first_visible = std::max(0, m_first_visible - 1);
                repaint();
                return;
            }
            if (x > m_width - 3 * cw) {
                m_first_visible = std::max(0, std::min(m_count - m_visible, m_first_visible + 1));
                repaint();
                return;
            }
        }
        start_dragging(x, y);
        break;
    case MouseEvent::Move:
        if (m_dragging) track(x, y);
        break;
    case MouseEvent::LeftUp:
        if (!m_dragging) return;
        // The flag is cleared first because follow_path ignores calls during a drag, and
        // change_drive runs callbacks. A release off the pictures passes the path's own drive,
        // which goes through the same change.
        m_dragging = false;
        change_drive(m_selected, BarRepaint::No);
        break;
    default: break;
    }
}

void DriveBar::start_dragging(int x, int y)
{
    m_dragging = true;
    m_selected = path_drive();
    track(x, y);
}

void DriveBar::track(int x, int y)
{
    const int cw = m_metrics.char_width;
    const int h = m_metrics.char_height;
    std::optional<int> slot;
    if (y >= 1 && y < 2 * h) {
        if (m_all_fit) {
            // Division truncates toward zero, so a point in the left margin counts as slot 0.
            const int s = (x - cw) / (6 * cw);
            if (s >= 0 && s < m_visible) slot = s;
        } else if (x >= 3 * cw && x <= m_width - 3 * cw) {
            const int g = gap();
            // A bar narrower than one slot has no slots.
            const int s = g + 4 * cw > 0 ? (x - g - 2 * cw) / (g + 4 * cw) : -1;
            if (s >= 0 && s < m_visible) slot = m_first_visible + s;
        }
    }
    const std::optional<int> drive = slot ? nth_shown_drive(*slot) : std::nullopt;
    m_selected = drive ? *drive : path_drive();
    if (m_selected != m_last_painted) repaint();
}

// ---- drive change -------------------------------------------------------------------------

void DriveBar::change_drive(int drive, BarRepaint bar)
{
    const char letter = static_cast<char>('A' + drive);
    // No medium, or not ready: the browser stays where it was, without a message.
    if (!m_fs.free_space(letter)) {
        m_selected = path_drive();
        repaint();
        return;
    }
    // The drive must be current before the path is read, since current_drive_and_directory asks
    // the file system. The selection is then derived from the new path, and the path callback runs
    // before the refresh request.
    script::select_drive(m_fs, letter);
    m_listing.current_path = current_drive_and_directory(m_fs);
    m_selected = path_drive();
    if (on_path_changed) on_path_changed();
    if (bar == BarRepaint::Yes) repaint();
    if (on_refresh_request) on_refresh_request();
}

void DriveBar::drive_key(int drive)
{
    // The range test comes first because it guards the table index.
    if (drive < 0 || drive >= 26 || !(m_table[drive] & fl::Present)) {
        script::error_box(m_dialogs, platform::Owner::MainWindow, msg::DriveDoesNotExist);
        return;
    }
    // Selected ahead of the free-space check; change_drive puts the path's drive back if that
    // fails. It is asked to repaint because no drag has redrawn the bar.
    m_selected = drive;
    change_drive(drive, BarRepaint::Yes);
}

} // namespace browser
