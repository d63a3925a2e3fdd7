/*
 * Sets the grey and check marks of menu entries from script variables. Title and entry text are
 * each reduced to letters and digits, then joined into a variable name, and the text found under
 * it decides both marks. Nothing is remembered between refreshes, so the variables are read anew.
 */
#include "shell/item_states.h"

#include "platform/ascii_case.h"
#include "script/bounded_text.h"
#include "script/interpreter.h"

namespace shell {

using script::bounded;

std::string state_name_part(std::string_view text)
{
    std::string kept;
    for (char c : bounded(text, script::LineCapacity)) {
        // Folding serves only the test; the kept character has its own case, so "&Save as..."
        // gives "Saveas".
        const char lower = platform::fold_case(c);
        if ((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'z')) kept.push_back(c);
    }
    return kept;
}

void refresh_item_states(script::Interpreter& in, MenuBuilder& builder, int position, MenuBuilder::Handle dropdown)
{
    const MenuBuilder::Handle bar = builder.window_menu();
    const std::string title = state_name_part(builder.menu_string(bar, position));
    const int count = builder.item_count(dropdown);
    for (int k = 0; k < count; ++k) {
        std::string name = title;
        script::bounded_append(name, state_name_part(builder.menu_string(dropdown, k)), script::LineCapacity);
        // The variable lookup takes at most the first 30 characters of a name.
        const auto text = script::variable_text(in, bounded(name, script::NameCapacity));
        // Text "-1" greys without checking, "" or "1" checks, and "0" or a missing variable does
        // neither.
        const bool grayed = text && !text->empty() && (*text)[0] == '-';
        const bool checked = text && !grayed && (text->empty() || (*text)[0] != '0');
        // A separator (0) or a nested drop-down (-1) has no identifier to set a state by.
        const int id = builder.item_id(dropdown, k);
        if (id <= 0) continue;
        // Both states are written even when off, which clears marks left by an earlier refresh.
        builder.enable_menu_item(bar, id, mf::ByCommand | (grayed ? mf::Grayed : mf::Enabled));
        builder.check_menu_item(bar, id, mf::ByCommand | (checked ? mf::Checked : mf::Unchecked));
    }
}

void refresh_all_item_states(script::Interpreter& in, MenuBuilder& builder)
{
    const MenuBuilder::Handle bar = builder.window_menu();
    const int count = builder.item_count(bar);
    for (int k = 0; k < count; ++k)
        if (const MenuBuilder::Handle dropdown = builder.sub_menu(bar, k)) refresh_item_states(in, builder, k, dropdown);
}

} // namespace shell
