// The main window's menu bar as the menu file asks for it: titles in several rows (a "|" title
// starts a new row), drop-downs whose items stand in columns (a "|" item starts a new column,
// with a bar between the columns), separators, greyed and checked items, mnemonics.
#pragma once
#include "shell/drop_down_rules.h"
#include "shell/menu_bar.h"
#include "shell/menu_layout.h"

#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace newlark {

class DropDownPopup;

class MenuBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarWidget(QWidget* parent);

    // The drop-down at an index with its states as they are now (refreshed by the caller,
    // which runs the item state refresh first).
    std::function<shell::DropDown(int index)> dropdown_at;
    // An item of the drop-down at index was chosen.
    std::function<void(int index, int id)> on_choose;

    // The titles; index 0 onward as the drop-downs are numbered for dropdown_at.
    void set_titles(const std::vector<shell::DropDown>& titles);
    // The height the bar needs at a width: one line per row.
    int height_for(int width) const;
    int row_count() const;
    int row_height() const;
    QRect title_rect(int index) const;
    // The title at a point of the bar, or -1.
    int title_at(QPoint point) const;
    int title_count() const { return static_cast<int>(m_titles.size()); }

    // Opens the drop-down (from a click, a mnemonic or Alt+minus); false when there is none.
    bool open(int index);
    // Opens the drop-down whose title has this mnemonic letter.
    // Opens the drop-down whose title's mnemonic is the typed character, letter case folded.
    bool open_mnemonic(char32_t typed);
    DropDownPopup* popup() const { return m_popup; }
    int open_index() const { return m_open; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::vector<shell::TitleSlot> title_slots(int width) const;
    int title_width(const shell::DropDown& d) const;

    std::vector<shell::DropDown> m_titles;
    QPointer<DropDownPopup> m_popup;
    int m_open = -1;
};

class DropDownPopup : public QWidget {
    Q_OBJECT
public:
    DropDownPopup(const shell::DropDown& dropdown, QWidget* parent);

    std::function<void(int id)> on_choose;
    // Left or Right past the edge: the neighbouring drop-down.
    std::function<void(int step)> on_neighbour;
    // The pointer, with the drop-down open, over a point of the screen: the bar opens the
    // drop-down of another title there.
    std::function<void(QPoint global)> on_pointer_over;

    // Shows the drop-down for its title (screen coordinates) inside the available area of the
    // title's monitor: below the title, above it, or scrolling.
    void open_at(const QRect& title, const QRect& area);
    const shell::DropDownPlace& place() const { return m_place; }
    int scroll_offset() const { return m_scroll.offset; }
    int arrow_height() const { return m_arrow; }

    int column_count() const { return static_cast<int>(m_columns.size()); }
    // Where an entry stands (index into the drop-down's entries).
    QRect entry_rect(std::size_t entry) const;
    int column_of(std::size_t entry) const;
    const shell::DropDown& dropdown() const { return m_dropdown; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int entry_at(QPoint p) const;
    bool selectable(int entry) const;
    void move_selection(int step);
    void move_column(int step);
    void choose(int entry);
    // Where the entries stand in the window: below the up arrow, moved by the scroll offset.
    int content_top() const;
    void scroll_to_show(int entry);
    void scroll_by(int delta);
    void paint_arrows(QPainter& p);

    QRect m_title;        // the title that opened it, on the screen
    shell::DropDownPlace m_place;
    shell::DropDownScroll m_scroll;
    int m_arrow = 0;      // the height of a scroll arrow
    int m_item_height = 0;
    QTimer m_scroll_timer; // scrolls while the pointer rests on an arrow
    int m_scroll_step = 0;

    shell::DropDown m_dropdown;
    std::vector<std::vector<std::size_t>> m_columns;
    std::vector<QRect> m_rects; // per entry
    std::vector<int> m_column_x;
    QSize m_size;
    int m_selected = -1;
};

} // namespace newlark
