#include "shell/menu_bar.h"

#include "script/bounded_text.h"

namespace shell {

MenuBuilder::Handle MenuModel::create_menu()
{
    const Handle handle = m_next_handle++;
    m_menus.emplace(handle, Menu{});
    return handle;
}

void MenuModel::destroy_menu(Handle menu)
{
    auto it = m_menus.find(menu);
    if (it == m_menus.end()) return;
    const std::vector<Slot> slots = std::move(it->second.slots);
    m_menus.erase(it);
    for (const Slot& slot : slots)
        if (slot.popup) destroy_menu(slot.popup);
    if (m_window_bar == menu) m_window_bar = 0;
}

bool MenuModel::append_menu(Handle menu, std::string_view text, int id, unsigned flags)
{
    Menu* target = find(menu);
    if (!target) return false;
    Slot slot;
    slot.flags = flags;
    if (flags & mf::Separator) {
        target->slots.push_back(slot);
        return true;
    }
    slot.text.assign(text);
    if (flags & mf::Popup) {
        if (id == menu || !find(id)) return false;
        slot.popup = id;
    } else {
        slot.id = id;
    }
    target->slots.push_back(std::move(slot));
    return true;
}

int MenuModel::item_count(Handle menu)
{
    const Menu* m = find(menu);
    return m ? static_cast<int>(m->slots.size()) : -1;
}

std::string MenuModel::menu_string(Handle menu, int position)
{
    const Menu* m = find(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->slots.size())) return {};
    return std::string(script::bounded(m->slots[static_cast<std::size_t>(position)].text, script::LineCapacity));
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
        if (!popup) continue;
        DropDown dropdown{title.text, (title.flags & mf::MenuBreak) != 0, {}};
        for (const Slot& slot : popup->slots) {
            MenuEntry entry;
            if (slot.flags & mf::Separator) {
                entry.kind = EntryKind::Separator;
            } else {
                entry.text = slot.text;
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
    auto it = m_menus.find(menu);
    return it == m_menus.end() ? nullptr : &it->second;
}

const MenuModel::Menu* MenuModel::find(Handle menu) const
{
    auto it = m_menus.find(menu);
    return it == m_menus.end() ? nullptr : &it->second;
}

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
            lines.push_back("ITEM " + std::to_string(entry.id) + " " + entry.text + (entry.column_break ? " COLUMN" : "") +
                            (entry.grayed ? " GRAYED" : "") + (entry.checked ? " CHECKED" : ""));
        }
    }
    return lines;
}

} // namespace shell
