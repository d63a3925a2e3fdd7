// The main window's menu bar: a plain data model of drop-downs and entries, built through the
// platform's menu operations and flags so that a view only renders it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Menu flags, with the platform's values.
namespace mf {
constexpr unsigned Enabled = 0x0000;
constexpr unsigned Grayed = 0x0001;
constexpr unsigned Unchecked = 0x0000;
constexpr unsigned Checked = 0x0008;
constexpr unsigned ByCommand = 0x0000;
constexpr unsigned Popup = 0x0010;
constexpr unsigned MenuBarBreak = 0x0020;
constexpr unsigned MenuBreak = 0x0040;
constexpr unsigned Append = 0x0100;
constexpr unsigned ByPosition = 0x0400;
constexpr unsigned Separator = 0x0800;
} // namespace mf

// What a view draws.
enum class EntryKind { Item, Separator };

struct MenuEntry {
    EntryKind kind = EntryKind::Item;
    std::string text;          // "&" mnemonic marks kept
    int id = 0;                // 0 for a separator
    bool column_break = false; // starts a new column, with a bar between the columns
    bool grayed = false;
    bool checked = false;
};

struct DropDown {
    std::string title;      // "&" kept, a leading "|" dropped
    bool row_break = false; // starts a new row of the bar
    std::vector<MenuEntry> entries;
};

struct MenuBar {
    std::vector<DropDown> dropdowns;
};

// The bar one line per title and entry: "TITLE <text>[ BREAK]", "ITEM <id> <text>[ COLUMN]
// [ GRAYED][ CHECKED]" or "SEPARATOR"; "&" marks kept.
std::vector<std::string> menu_bar_lines(const MenuBar& bar);

// The menu operations the menu file is built with. A handle of 0 is no menu.
class MenuBuilder {
public:
    using Handle = int;
    virtual ~MenuBuilder() = default;

    // CreateMenu: a new empty menu (bar or drop-down); 0 on failure.
    virtual Handle create_menu() = 0;
    // DestroyMenu, with the drop-downs it holds.
    virtual void destroy_menu(Handle menu) = 0;
    // ChangeMenu with MF_APPEND: appends to menu an item (id), a separator (MF_SEPARATOR) or,
    // with MF_POPUP, the drop-down whose handle is id. False on failure.
    virtual bool append_menu(Handle menu, std::string_view text, int id, unsigned flags) = 0;
    // GetMenu and SetMenu of the main window.
    virtual Handle window_menu() = 0;
    virtual void set_window_menu(Handle bar) = 0;
    // DrawMenuBar of the main window.
    virtual void draw_menu_bar() = 0;

    // GetMenuItemCount, GetMenuString by position (at most 256 characters), GetMenuItemID
    // (0 for a separator, -1 for a drop-down), GetSubMenu.
    virtual int item_count(Handle menu) = 0;
    virtual std::string menu_string(Handle menu, int position) = 0;
    virtual int item_id(Handle menu, int position) = 0;
    virtual Handle sub_menu(Handle menu, int position) = 0;
    // EnableMenuItem and CheckMenuItem by command, anywhere in the bar.
    virtual void enable_menu_item(Handle bar, int id, unsigned flags) = 0;
    virtual void check_menu_item(Handle bar, int id, unsigned flags) = 0;
};

// The builder over the plain model; the main window's bar is what bar() returns.
class MenuModel : public MenuBuilder {
public:
    Handle create_menu() override;
    void destroy_menu(Handle menu) override;
    bool append_menu(Handle menu, std::string_view text, int id, unsigned flags) override;
    Handle window_menu() override { return m_window_bar; }
    void set_window_menu(Handle bar) override { m_window_bar = bar; }
    void draw_menu_bar() override { ++m_draws; }

    int item_count(Handle menu) override;
    std::string menu_string(Handle menu, int position) override;
    int item_id(Handle menu, int position) override;
    Handle sub_menu(Handle menu, int position) override;
    void enable_menu_item(Handle bar, int id, unsigned flags) override;
    void check_menu_item(Handle bar, int id, unsigned flags) override;

    // The main window's bar as a view draws it.
    MenuBar bar() const;
    int draws() const { return m_draws; }
    // Menus alive, bar and drop-downs counted (a reload must not leave old ones behind).
    std::size_t live_menus() const { return m_live; }

private:
    // An entry; its text lies in its menu's texts.
    struct Slot {
        std::uint32_t text_at = 0;
        std::uint32_t text_length = 0;
        int id = 0;
        unsigned flags = 0;
        Handle popup = 0;
        bool grayed = false;
        bool checked = false;
    };
    struct Menu {
        std::vector<Slot> slots;
        std::string texts; // the entries' texts one after the other
        bool alive = true;
        std::string_view text(const Slot& slot) const { return std::string_view(texts).substr(slot.text_at, slot.text_length); }
    };
    Menu* find(Handle menu);
    const Menu* find(Handle menu) const;
    Slot* find_command(Handle menu, int id);
    // Marks a menu and the drop-downs it holds destroyed.
    void kill(Handle menu);

    // The menu of handle m_first + k is m_menus[k]. Handles only grow, and a load destroys the
    // old bar with all its drop-downs, so the dead menus at the front are dropped as they die
    // and the list holds little more than the live bar.
    std::vector<Menu> m_menus;
    // Destroyed menus, emptied, kept for the next menus made with the room they had: a reload
    // builds as many drop-downs as the bar it replaces.
    std::vector<Menu> m_spare;
    Handle m_first = 1;
    std::size_t m_live = 0;
    Handle m_window_bar = 0;
    int m_draws = 0;
};

} // namespace shell
