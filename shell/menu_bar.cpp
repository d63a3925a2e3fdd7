/*
 * Keeps menus in memory as lists of slots addressed by integer handles, and turns the window's bar
 * into the plain MenuBar a view draws. Handles are resolved through find, which refuses destroyed
 * and unknown ones. Drop-downs are linked into a menu by handle, and destruction follows those
 * links before dead menus are trimmed from the front. Emptied menus go to a spare list that
 * create_menu draws on first.
 */
#include "shell/menu_bar.h"

#include "script/bounded_text.h"

#include <algorithm>

namespace shell {

MenuBuilder::Handle MenuModel::create_menu()
{
    if (m_spare.empty()) {
        m_menus.emplace_back();
    } else {
        m_menus.push_back(std::move(m_spare.back()));
        m_spare.pop_back();
        m_menus.back().alive = true;
    }
    ++m_live;
    // With m_first at 5 and three menus in the list, the new handle is 7.
    return m_first + static_cast<Handle>(m_menus.size() - 1);
}

void MenuModel::destroy_menu(Handle menu)
{
    if (!find(menu)) return;
    kill(menu);
    // The dead menus at the front are dropped once, not one by one.
    const auto first_alive = std::find_if(m_menus.begin(), m_menus.end(), [](const Menu& m) { return m.alive; });
    // m_first rises by the number of menus erased, so surviving handles still resolve: with 1 and
    // 2 dead and 3 alive it goes from 1 to 3. It must be worked out before the erase invalidates
    // the iterator.
    m_first += static_cast<Handle>(first_alive - m_menus.begin());
    m_menus.erase(m_menus.begin(), first_alive);
}

void MenuModel::kill(Handle menu)
{
    Menu* m = find(menu);
    if (!m) return;
    // The menu is emptied and marked dead before its drop-downs are visited, so a link leading
    // back to it finds nothing and the recursion ends. The list itself is not resized here;
    // destroy_menu trims it afterwards.
    Menu dead = std::move(*m);
    m->alive = false;
    --m_live;
    for (const Slot& slot : dead.slots)
        if (slot.popup) kill(slot.popup);
    if (m_window_bar == menu) m_window_bar = 0;
    constexpr std::size_t MaxSpare = 64;
    // Beyond 64 spares the storage is simply freed.
    if (m_spare.size() < MaxSpare) {
        dead.slots.clear();
        dead.texts.clear();
        m_spare.push_back(std::move(dead));
    }
}

bool MenuModel::append_menu(Handle menu, std::string_view text, int id, unsigned flags)
{
    Menu* target = find(menu);
    if (!target) return false;
    const bool separator = (flags & mf::Separator) != 0;
    const bool popup = !separator && (flags & mf::Popup) != 0;
    // Checked before a slot is added, so a refused drop-down leaves the menu unchanged. The
    // drop-down must already exist and cannot be the menu itself.
    if (popup && (id == menu || !find(id))) return false;
    // Room for a usual drop-down at once, rather than growing entry by entry.
    if (target->slots.empty()) target->slots.reserve(16);
    Slot& slot = target->slots.emplace_back();
    slot.flags = flags;
    if (separator) return true;
    // An offset is kept rather than a view, because texts may move as it grows. After "&Open", the
    // text "&Save" lies at 5 with length 5.
    slot.text_at = static_cast<std::uint32_t>(target->texts.size());
    slot.text_length = static_cast<std::uint32_t>(text.size());
    target->texts.append(text);
    if (popup)
        slot.popup = id;
    else
        slot.id = id;
    return true;
}

int MenuModel::item_count(Handle menu)
{
    const Menu* m = find(menu);
    // An empty menu gives 0, a dead or unknown one -1.
    return m ? static_cast<int>(m->slots.size()) : -1;
}

std::string MenuModel::menu_string(Handle menu, int position)
{
    const Menu* m = find(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->slots.size())) return {};
    return std::string(script::bounded(m->text(m->slots[static_cast<std::size_t>(position)]), script::LineCapacity));
}

int MenuModel::item_id(Handle menu, int position)
{
    const Menu* m = find(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->slots.size())) return -1;
    const Slot& slot = m->slots[static_cast<std::size_t>(position)];
    return slot.popup ? -1 : slot.id;
}

MenuBuilder::Handle MenuModel::sub_menu(Handle menu, int position)
{
    const Menu* m = find(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->slots.size())) return 0;
    return m->slots[static_cast<std::size_t>(position)].popup;
}

// Searches depth first in entry order and returns the first match, so a duplicate id further on is
// not reached. Separators are passed over because their id of 0 would otherwise match a search for
// 0.
MenuModel::Slot* MenuModel::find_command(Handle menu, int id)
{
    Menu* m = find(menu);
    if (!m) return nullptr;
    for (Slot& slot : m->slots) {
        if (slot.popup) {
            if (Slot* inner = find_command(slot.popup, id)) return inner;
        } else if (!(slot.flags & mf::Separator) && slot.id == id) {
            return &slot;
        }
    }
    return nullptr;
}

void MenuModel::enable_menu_item(Handle bar, int id, unsigned flags)
{
    // Enabled has the value 0, so the absence of the Grayed bit is what enables; an id not found
    // changes nothing.
    if (Slot* slot = find_command(bar, id)) slot->grayed = (flags & mf::Grayed) != 0;
}

void MenuModel::check_menu_item(Handle bar, int id, unsigned flags)
{
    if (Slot* slot = find_command(bar, id)) slot->checked = (flags & mf::Checked) != 0;
}

MenuBar MenuModel::bar() const
{
    MenuBar out;
    const Menu* bar = find(m_window_bar);
    if (!bar) return out;
    for (const Slot& title : bar->slots) {
        const Menu* popup = find(title.popup);
        // A title without a live drop-down is left out, so positions in the result can differ from
        // those in the bar.
        if (!popup) continue;
        DropDown dropdown{std::string(bar->text(title)), (title.flags & mf::MenuBreak) != 0, {}};
        for (const Slot& slot : popup->slots) {
            MenuEntry entry;
            if (slot.flags & mf::Separator) {
                entry.kind = EntryKind::Separator;
            } else {
                entry.text = popup->text(slot);
                // A nested drop-down appears as an item with id 0; its own entries are not
                // followed.
                entry.id = slot.id;
                entry.column_break = (slot.flags & mf::MenuBarBreak) != 0;
                entry.grayed = slot.grayed;
                entry.checked = slot.checked;
            }
            dropdown.entries.push_back(std::move(entry));
        }
        out.dropdowns.push_back(std::move(dropdown));
    }
    return out;
}

MenuModel::Menu* MenuModel::find(Handle menu)
{
    // Since m_first starts at 1 and only grows, handle 0 fails here.
    if (menu < m_first || menu - m_first >= static_cast<Handle>(m_menus.size())) return nullptr;
    Menu& m = m_menus[static_cast<std::size_t>(menu - m_first)];
    return m.alive ? &m : nullptr;
}

// The cast is sound because the other overload modifies nothing.
const MenuModel::Menu* MenuModel::find(Handle menu) const { return const_cast<MenuModel*>(this)->find(menu); }

std::vector<std::string> menu_bar_lines(const MenuBar& bar)
{
    std::vector<std::string> lines;
    for (const DropDown& dropdown : bar.dropdowns) {
        lines.push_back("TITLE " + dropdown.title + (dropdown.row_break ? " BREAK" : ""));
        for (const MenuEntry& entry : dropdown.entries) {
            if (entry.kind == EntryKind::Separator) {
                lines.emplace_back("SEPARATOR");
                continue;
            }
            // Marks keep a fixed order: a checked "&Copy" with id 5 that starts a column gives
            // "ITEM 5 &Copy COLUMN CHECKED".
            lines.push_back("ITEM " + std::to_string(entry.id) + " " + entry.text + (entry.column_break ? " COLUMN" : "") +
                            (entry.grayed ? " GRAYED" : "") + (entry.checked ? " CHECKED" : ""));
        }
    }
    return lines;
}

} // namespace shell
