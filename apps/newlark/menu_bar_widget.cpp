/*
 * Draws a menu bar that can wrap onto several rows, opens a popup under a title, and turns mouse
 * and key input into a command id. The bar fetches a title's entries through dropdown_at at the
 * moment of opening and builds a popup that deletes itself on closing. The popup reports back
 * through on_choose, on_neighbour and on_pointer_over; the bar answers the last two with queued
 * calls, so a popup is not replaced inside its own event handler. A popup measures its entries
 * when constructed, and open_at must then place it before the scroll state and hit testing mean
 * anything.
 */
#include "apps/newlark/menu_bar_widget.h"

#include "apps/newlark/typed_character.h"
#include "host/qt/text_codec.h"
#include "platform/case_folding.h"
#include "platform/utf8_text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace newlark {

namespace {

constexpr int TitlePadding = 8; // each side of a title
constexpr int ItemLeft = 22;    // room for the check mark
constexpr int ItemRight = 16;
constexpr int SeparatorHeight = 7;
constexpr int ColumnGap = 7; // the bar between two columns stands in its middle
constexpr int ScrollInterval = 60; // ms between two steps while the pointer rests on an arrow

// Menu texts are the script's UTF-8, as every text drawn.
QString menu_text(const std::string& s) { return host::qt::from_script(s); }

// Draws a menu text with its mnemonic letter underlined.
void draw_menu_text(QPainter& p, const QRect& r, const std::string& raw, int flags)
{
    const shell::ShownText shown = shell::shown_text(raw);
    const QString text = menu_text(shown.text);
    p.drawText(r, flags | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // A negative place means there is no letter to underline. The upper bound also protects the
    // substr and char_at calls below from a place beyond the text.
    if (shown.mnemonic_at < 0 || static_cast<std::size_t>(shown.mnemonic_at) >= shown.text.size()) return;
    // The mnemonic's place counts bytes of the text; it underlines the whole character there.
    const auto at = static_cast<std::size_t>(shown.mnemonic_at);
    const QString before = menu_text(shown.text.substr(0, at));
    const QString letter = menu_text(shown.text.substr(at, platform::char_at(shown.text, at).length));
    const QFontMetrics fm = p.fontMetrics();
    const int x0 = r.left() + fm.horizontalAdvance(before);
    const int x1 = x0 + fm.horizontalAdvance(letter);
    // The text is centred vertically, so its baseline lies at half the spare height plus the
    // ascent, and the underline goes one pixel below. With a 28 pixel row, font height 20 and
    // ascent 16 that is 4 + 16 + 1 = 21 pixels below the top.
    const int y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent() + 1;
    p.drawLine(x0, y, x1 - 1, y);
}

} // namespace

// ---- the bar ------------------------------------------------------------------------------

namespace {
bool is_system_title(const shell::DropDown& d);
}

MenuBarWidget::MenuBarWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("MenuBar");
    // A click on the bar leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

// Replaces the titles and repaints, but does not resize the widget. New titles may need another
// number of rows, so the owner has to ask height_for again.
void MenuBarWidget::set_titles(const std::vector<shell::DropDown>& titles)
{
    m_titles = titles;
    update();
}

int MenuBarWidget::row_height() const { return fontMetrics().height() + 8; }

namespace {
// The system commands' title: drawn as the system menu box, a bar in a small square.
bool is_system_title(const shell::DropDown& d) { return d.title == "&-"; }
} // namespace

// The width is measured on the shown text, without the mnemonic marker. The system box takes its
// size from the row instead: with a font height of 20 the row is 28 and the box's slot 32 wide.
int MenuBarWidget::title_width(const shell::DropDown& d) const
{
    if (is_system_title(d)) return row_height() + 4;
    return fontMetrics().horizontalAdvance(menu_text(shell::shown_text(d.title).text)) + 2 * TitlePadding;
}

// Computed anew on each call, so a change of titles, font or width needs no cache to be cleared.
// Callers index the result by title, so the slots must stay in the order of m_titles.
std::vector<shell::TitleSlot> MenuBarWidget::title_slots(int width) const
{
    std::vector<int> widths;
    std::vector<bool> breaks;
    for (const shell::DropDown& d : m_titles) {
        widths.push_back(title_width(d));
        breaks.push_back(d.row_break);
    }
    return shell::lay_out_titles(widths, breaks, width);
}

int MenuBarWidget::row_count() const { return shell::row_count(title_slots(width())); }

// Takes the width as an argument so that a parent can ask before resizing the bar. The extra pixel
// holds the line paintEvent draws along the bottom: two rows of 28 give 57.
int MenuBarWidget::height_for(int width) const { return shell::row_count(title_slots(width)) * row_height() + 1; }

// An index out of range gives an empty rectangle, which contains no point.
QRect MenuBarWidget::title_rect(int index) const
{
    const auto s = title_slots(width());
    if (index < 0 || index >= static_cast<int>(s.size())) return {};
    const shell::TitleSlot& t = s[static_cast<std::size_t>(index)];
    return QRect(t.x, t.row * row_height(), t.width, row_height());
}

// A new width can move titles to other rows, so the whole bar is repainted.
void MenuBarWidget::resizeEvent(QResizeEvent*) { update(); }

void MenuBarWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const auto s = title_slots(width());
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        const QRect r(s[i].x, s[i].row * row_height(), s[i].width, row_height());
        const bool open = static_cast<int>(i) == m_open;
        if (open) p.fillRect(r, palette().color(QPalette::Highlight));
        p.setPen(palette().color(open ? QPalette::HighlightedText : QPalette::ButtonText));
        if (is_system_title(m_titles[i])) {
            // The box keeps 5 pixels free above and below: a row of 28 gives a side of 18 and a
            // bar 18 / 6 = 3 thick, never less than 2. The outline is shrunk by one because
            // drawRect with a thin pen reaches one pixel beyond the rectangle's width and height.
            const int side = row_height() - 10;
            const QRect box(r.left() + (r.width() - side) / 2, r.top() + 5, side, side);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            const int bar = std::max(2, side / 6);
            p.fillRect(QRect(box.left() + 3, box.center().y() - bar / 2, side - 6, bar), p.pen().color());
            continue;
        }
        draw_menu_text(p, r.adjusted(TitlePadding, 0, -TitlePadding, 0), m_titles[i].title, Qt::AlignLeft);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

int MenuBarWidget::title_at(QPoint point) const
{
    for (int i = 0; i < title_count(); ++i)
        if (title_rect(i).contains(point)) return i;
    return -1;
}

void MenuBarWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    if (const int i = title_at(e->position().toPoint()); i >= 0) open(i);
}

// Opens the drop-down of a title, closing the one already open, and tells whether it did. It
// returns false for an index out of range, or while no dropdown_at is set.
bool MenuBarWidget::open(int index)
{
    if (index < 0 || index >= title_count() || !dropdown_at) return false;
    if (m_popup) m_popup->close();
    const shell::DropDown dropdown = dropdown_at(index);
    if (index >= title_count()) return false; // opening may have replaced the bar
    auto* popup = new DropDownPopup(dropdown, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The popup knows only the entry's id; the captured index tells the receiver which title it
    // belongs to.
    popup->on_choose = [this, index](int id) {
        if (on_choose) on_choose(index, id);
    };
    popup->on_neighbour = [this, index](int step) {
        // Adding n before the remainder wraps both ways: of 5 titles, step -1 from 0 gives 4 and
        // step 1 from 4 gives 0. The call is queued because the popup is still inside its key
        // handler; open checks the index again in case the titles have changed by then.
        const int n = title_count();
        if (n == 0) return;
        QMetaObject::invokeMethod(this, [this, index, step, n] { open((index + step + n) % n); }, Qt::QueuedConnection);
    };
    // Moving over another title with a drop-down open opens that one, as the platform's bar does.
    popup->on_pointer_over = [this, index](QPoint global) {
        // The popup is a window of its own, so the point arrives in screen coordinates. Its own
        // title and places off the titles change nothing.
        const int other = title_at(mapFromGlobal(global));
        if (other < 0 || other == index) return;
        QMetaObject::invokeMethod(this, [this, other] { open(other); }, Qt::QueuedConnection);
    };
    // A closed popup is destroyed later, when its successor may already be open. Going from title
    // 2 to title 3, the handler for 2 finds m_open at 3 and leaves the new highlight alone.
    connect(popup, &QObject::destroyed, this, [this, index] {
        if (m_open == index) m_open = -1;
        update();
    });
    m_popup = popup;
    m_open = index;
    const QRect r = title_rect(index);
    const QRect title(mapToGlobal(r.topLeft()), r.size());
    // The drop-down stays on the monitor that holds its title.
    const QScreen* screen = QGuiApplication::screenAt(title.center());
    // screenAt finds nothing when the title's centre lies off every screen, as with a window
    // dragged partly out of view. The widget's own screen is used then, and a fixed area if there
    // is none either.
    if (!screen) screen = this->screen();
    popup->open_at(title, screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(640, 480)));
    update();
    return true;
}

// Opens the first title whose mnemonic matches. Only the typed character is folded here, so the
// comparison counts on shell::mnemonic giving a folded letter. The result tells the caller whether
// the key was used.
bool MenuBarWidget::open_mnemonic(char32_t typed)
{
    const char32_t folded = platform::fold_char(typed);
    for (int i = 0; i < title_count(); ++i)
        if (shell::mnemonic(m_titles[static_cast<std::size_t>(i)].title) == folded) return open(i);
    return false;
}

// ---- a drop-down --------------------------------------------------------------------------

DropDownPopup::DropDownPopup(const shell::DropDown& dropdown, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_dropdown(dropdown), m_columns(shell::drop_down_columns(dropdown))
{
    setObjectName("DropDown");
    // Named after its title, so that desktop tools can tell the drop-downs apart.
    setWindowTitle(menu_text(shell::shown_text(dropdown.title).text));
    // Without tracking, move events come only while a button is held, and neither the selection
    // nor the switch to another title would follow a free pointer.
    setMouseTracking(true);
    const QFontMetrics fm = fontMetrics();
    const int item_height = fm.height() + 6;
    // Runs parallel to the entries, in content coordinates: no scroll offset is included. An entry
    // that is in no column keeps an empty rectangle and cannot be hit.
    m_rects.assign(m_dropdown.entries.size(), QRect());
    int x = 1;
    int tallest = 0;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (c > 0) x += ColumnGap;
        m_column_x.push_back(x);
        int widest = 60;
        for (std::size_t e : m_columns[c]) {
            const shell::MenuEntry& entry = m_dropdown.entries[e];
            // Separators have no text to measure; they take the width of their column.
            if (entry.kind == shell::EntryKind::Item)
                widest = std::max(widest, fm.horizontalAdvance(menu_text(shell::shown_text(entry.text).text)) +
                                              ItemLeft + ItemRight);
        }
        // Entries stack from 2 pixels below the top. With a font height of 20, an item, a
        // separator and an item start at 2, 28 and 35 and end at 61, which makes the column 63
        // high with its lower margin.
        int y = 2;
        for (std::size_t e : m_columns[c]) {
            const int h = m_dropdown.entries[e].kind == shell::EntryKind::Separator ? SeparatorHeight : item_height;
            m_rects[e] = QRect(x, y, widest, h);
            y += h;
        }
        tallest = std::max(tallest, y + 2);
        x += widest;
    }
    // The item height as a minimum keeps a drop-down without entries from collapsing to its frame.
    m_size = QSize(x + 1, std::max(tallest, item_height + 4));
    // Preselects the first entry that can be chosen, so Enter works at once. If all are separators
    // or grayed, nothing is selected.
    for (std::size_t e = 0; e < m_dropdown.entries.size() && m_selected < 0; ++e)
        if (selectable(static_cast<int>(e))) m_selected = static_cast<int>(e);
    m_item_height = item_height;
    m_arrow = item_height / 2 + 6;
    m_scroll_timer.setInterval(ScrollInterval);
    // The timer repeats until scroll_by finds the end of the entries, the pointer leaves the arrow
    // or the popup is hidden.
    connect(&m_scroll_timer, &QTimer::timeout, this, [this] { scroll_by(m_scroll_step); });
}

namespace {
// Right and bottom are exclusive here, whereas QRect::right() is the last pixel inside: left 10
// and width 5 give 15, not 14.
shell::Box box_of(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
} // namespace

// The placing comes first because the scroll range depends on it. When the popup scrolls, both
// arrows are taken from the visible part: a height of 200 with arrows of 19 leaves 162 for the
// entries. The preselected entry is then brought into view before the popup is shown.
void DropDownPopup::open_at(const QRect& title, const QRect& area)
{
    m_title = title;
    m_place = shell::place_drop_down(box_of(title), m_size.width(), m_size.height(), box_of(area), m_arrow);
    m_scroll = {0, m_place.scrolls ? m_place.height - 2 * m_arrow : m_size.height(), m_size.height()};
    setGeometry(m_place.x, m_place.y, m_size.width(), m_place.height);
    if (m_selected >= 0) scroll_to_show(m_selected);
    show();
}

// The widget's y at which the content begins. With an arrow of 19 and an offset of 52 it is -33,
// so an entry at content y 54 appears at 21. Painting adds this value and entry_at subtracts it;
// both must use the same one.
int DropDownPopup::content_top() const { return (m_place.scrolls ? m_arrow : 0) - m_scroll.offset; }

void DropDownPopup::scroll_to_show(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_rects.size())) return;
    const QRect r = m_rects[static_cast<std::size_t>(entry)];
    // The end passed is exclusive, hence one past QRect's bottom.
    if (m_scroll.show(r.top(), r.bottom() + 1)) update();
}

void DropDownPopup::scroll_by(int delta)
{
    if (!m_scroll.by(delta)) {
        m_scroll_timer.stop();
        return;
    }
    // The entry under the pointer changes as the entries move beneath it.
    const int at = entry_at(mapFromGlobal(QCursor::pos()));
    // Over an arrow, a separator or a grayed entry the earlier selection stays.
    if (at >= 0 && selectable(at)) m_selected = at;
    update();
}

QRect DropDownPopup::entry_rect(std::size_t entry) const { return entry < m_rects.size() ? m_rects[entry] : QRect(); }

int DropDownPopup::column_of(std::size_t entry) const
{
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        for (std::size_t e : m_columns[c])
            if (e == entry) return static_cast<int>(c);
    return -1;
}

// Accepts any index, -1 included, so results of entry_at and m_selected can be passed unchecked.
bool DropDownPopup::selectable(int entry) const
{
    if (entry < 0 || entry >= static_cast<int>(m_dropdown.entries.size())) return false;
    const shell::MenuEntry& e = m_dropdown.entries[static_cast<std::size_t>(entry)];
    return e.kind == shell::EntryKind::Item && !e.grayed;
}

void DropDownPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_place.scrolls) {
        paint_arrows(p);
        // The entries between the arrows, moved up by the scroll offset.
        p.setClipRect(QRect(0, m_arrow, width(), height() - 2 * m_arrow));
    }
    // Follows the frame, the arrows and the clip, which are in widget coordinates; everything
    // after it is drawn in content coordinates.
    p.translate(0, content_top());
    // The bar between two columns.
    for (std::size_t c = 1; c < m_column_x.size(); ++c) {
        // With a gap of 7 the free pixels run from 7 to 1 left of the column, and 3 + 1 = 4 to the
        // left is their middle.
        const int x = m_column_x[c] - ColumnGap / 2 - 1;
        p.drawLine(x, 3, x, m_size.height() - 4);
    }
    for (std::size_t i = 0; i < m_dropdown.entries.size(); ++i) {
        const shell::MenuEntry& e = m_dropdown.entries[i];
        const QRect r = m_rects[i];
        if (e.kind == shell::EntryKind::Separator) {
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
            continue;
        }
        const bool selected = static_cast<int>(i) == m_selected;
        if (selected) p.fillRect(r, pal.color(QPalette::Highlight));
        const QColor ink = e.grayed ? pal.color(QPalette::Disabled, QPalette::Text)
                                    : pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
        p.setPen(ink);
        if (e.checked) {
            // A check mark in the left margin.
            const int cx = r.left() + 6, cy = r.center().y();
            QPen pen(ink, 2);
            p.setPen(pen);
            p.drawLine(cx, cy, cx + 3, cy + 3);
            p.drawLine(cx + 3, cy + 3, cx + 9, cy - 4);
            // draw_menu_text uses the current pen for the text and the underline, so the thick pen
            // must not remain.
            p.setPen(ink);
        }
        draw_menu_text(p, r.adjusted(ItemLeft, 0, -ItemRight, 0), e.text, Qt::AlignLeft);
    }
}

// The scroll arrows: a small triangle each, grey where the entries end.
void DropDownPopup::paint_arrows(QPainter& p)
{
    const QPalette& pal = palette();
    auto arrow = [&](int top, bool up, bool enabled) {
        // For an arrow strip of 19, half is 6 and the centre 9 below the strip's top; the upward
        // tip lies 4 above the centre and the base 3 below it.
        const int cx = width() / 2, cy = top + m_arrow / 2, half = m_arrow / 3;
        const QPoint tip(cx, up ? cy - half / 2 - 1 : cy + half / 2 + 1);
        const QPoint a(cx - half, up ? cy + half / 2 : cy - half / 2), b(cx + half, a.y());
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        p.drawPolygon(QPolygon({tip, a, b}));
    };
    arrow(0, true, !m_scroll.at_top());
    arrow(height() - m_arrow, false, !m_scroll.at_bottom());
    p.setBrush(Qt::NoBrush);
}

// Takes a widget point and gives -1 outside the popup or on an arrow, so an entry scrolled beneath
// an arrow cannot be hit. Separators and grayed entries are returned too; callers check selectable
// before acting on them.
int DropDownPopup::entry_at(QPoint point) const
{
    if (!rect().contains(point)) return -1;
    if (shell::zone_at(point.y(), m_place, m_arrow) != shell::DropDownZone::Entries) return -1;
    const QPoint in_content(point.x(), point.y() - content_top());
    for (std::size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(in_content)) return static_cast<int>(i);
    return -1;
}

void DropDownPopup::mousePressEvent(QMouseEvent* e)
{
    if (!rect().contains(e->position().toPoint()) && m_title.contains(e->globalPosition().toPoint())) {
        // A click on its own title closes the drop-down, and the bar does not open it again.
        setAttribute(Qt::WA_NoMouseReplay);
        close();
        return;
    }
    if (rect().contains(e->position().toPoint())) {
        // A press inside only scrolls, and only on an arrow. Choosing waits for the release.
        const shell::DropDownZone zone = shell::zone_at(e->position().toPoint().y(), m_place, m_arrow);
        if (zone == shell::DropDownZone::UpArrow) scroll_by(-m_item_height);
        if (zone == shell::DropDownZone::DownArrow) scroll_by(m_item_height);
    }
    // Outside: the popup closes and the press goes on to what lies under it.
    QWidget::mousePressEvent(e);
}

void DropDownPopup::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at_point = e->position().toPoint();
    if (!rect().contains(at_point)) {
        m_scroll_timer.stop();
        if (on_pointer_over) on_pointer_over(e->globalPosition().toPoint());
    } else {
        // Resting on an arrow scrolls step by step.
        const shell::DropDownZone zone = shell::zone_at(at_point.y(), m_place, m_arrow);
        if (zone == shell::DropDownZone::Entries) {
            m_scroll_timer.stop();
        } else {
            // The direction is renewed on each move, but a running timer is left alone: restarting
            // it would put off the next step for as long as the pointer keeps moving.
            m_scroll_step = zone == shell::DropDownZone::UpArrow ? -m_item_height : m_item_height;
            if (!m_scroll_timer.isActive()) m_scroll_timer.start();
        }
    }
    const int at = entry_at(at_point);
    // Leaving the entries clears the selection, while a separator or grayed entry keeps the
    // previous one.
    if (at != m_selected && (at < 0 || selectable(at))) {
        m_selected = at;
        update();
    }
}

void DropDownPopup::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    const int at = entry_at(point);
    shell::ReleaseAt where = shell::ReleaseAt::Elsewhere;
    if (rect().contains(point))
        where = selectable(at) ? shell::ReleaseAt::SelectableItem : shell::ReleaseAt::OtherEntry;
    else if (m_title.contains(e->globalPosition().toPoint()))
        where = shell::ReleaseAt::OwnTitle;
    // choose does not check its index, so Choose must come only for SelectableItem, the one case
    // in which the entry is known to be valid.
    switch (shell::on_release(where)) {
    case shell::ReleaseAction::Choose: choose(at); break;
    case shell::ReleaseAction::KeepOpen: break;
    case shell::ReleaseAction::Close: close(); break;
    }
}

void DropDownPopup::wheelEvent(QWheelEvent* e)
{
    // One wheel notch is 120 and moves three items. Turning away from the user is positive and
    // must lower the offset, hence the minus: with items of 26, +120 scrolls by -78.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0) scroll_by(-steps * 3 * m_item_height);
}

// A closed popup lives until the event loop deletes it, and the timer must not go on scrolling it
// meanwhile.
void DropDownPopup::hideEvent(QHideEvent*) { m_scroll_timer.stop(); }

void DropDownPopup::choose(int entry)
{
    // The id and the callback are copied because the queued call runs when the popup may already
    // be deleted. For the same reason its context is qApp and it does not capture this.
    const int id = m_dropdown.entries[static_cast<std::size_t>(entry)].id;
    auto chosen = on_choose;
    close();
    // The command runs after the drop-down has gone, as a posted WM_COMMAND would.
    if (chosen) QMetaObject::invokeMethod(qApp, [chosen, id] { chosen(id); }, Qt::QueuedConnection);
}

// Steps through the entries with wrap-around, passing over those that cannot be chosen. From entry
// 0 of 4, step -1 gives (0 - 1 + 4) % 4 = 3; with no selection, down starts at the first and up at
// the last. At most n tries end the search when nothing is selectable.
void DropDownPopup::move_selection(int step)
{
    const int n = static_cast<int>(m_dropdown.entries.size());
    if (n == 0) return;
    int at = m_selected;
    for (int tries = 0; tries < n; ++tries) {
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if (selectable(at)) {
            m_selected = at;
            scroll_to_show(at);
            update();
            return;
        }
    }
}

// Moves to the next column, or past the outer columns to the neighbouring title. With two columns,
// right goes from 0 to 1 and then leaves the drop-down. No selection counts as column 0.
void DropDownPopup::move_column(int step)
{
    const int column = m_selected >= 0 ? column_of(static_cast<std::size_t>(m_selected)) : 0;
    const int target = column + step;
    if (target < 0 || target >= column_count()) {
        auto neighbour = on_neighbour;
        close();
        if (neighbour) neighbour(step);
        return;
    }
    // The entry of the other column nearest in height.
    const int y = m_selected >= 0 ? m_rects[static_cast<std::size_t>(m_selected)].center().y() : 0;
    // The strict comparison below lets the upper of two equally near entries win. A column with
    // nothing selectable leaves the selection as it was.
    int best = -1, best_distance = 1 << 30;
    for (std::size_t e : m_columns[static_cast<std::size_t>(target)]) {
        if (!selectable(static_cast<int>(e))) continue;
        const int d = std::abs(m_rects[e].center().y() - y);
        if (d < best_distance) best = static_cast<int>(e), best_distance = d;
    }
    if (best >= 0) {
        m_selected = best;
        scroll_to_show(best);
        update();
    }
}

void DropDownPopup::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Up: move_selection(-1); return;
    case Qt::Key_Down: move_selection(1); return;
    case Qt::Key_Left: move_column(-1); return;
    case Qt::Key_Right: move_column(1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing selected, Enter does nothing and the drop-down stays open.
        if (selectable(m_selected)) choose(m_selected);
        return;
    default: break;
    }
    // A mnemonic chooses its entry at once, without Enter, even if it is scrolled out of view. A
    // grayed entry is passed over, so a later one with the same letter can still match. Keys
    // without a match end here, as the base class is not called.
    if (const char32_t typed = typed_character(*e)) {
        const char32_t folded = platform::fold_char(typed);
        for (std::size_t i = 0; i < m_dropdown.entries.size(); ++i)
            if (m_dropdown.entries[i].kind == shell::EntryKind::Item &&
                shell::mnemonic(m_dropdown.entries[i].text) == folded && selectable(static_cast<int>(i))) {
                choose(static_cast<int>(i));
                return;
            }
    }
}

} // namespace newlark
