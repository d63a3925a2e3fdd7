// Greying and checking the items of a drop-down from script variables, as it opens.
#pragma once
#include "shell/menu_bar.h"

#include <string>
#include <string_view>

namespace script { struct Interpreter; }

namespace shell {

// The characters of a menu text that count for a state name: digits and letters, as written.
std::string state_name_part(std::string_view text);

// Item state refresh for the drop-down at this position of the window's bar: each entry's state
// name is the title's part followed by the entry's part; a variable of that name whose text
// begins with "-" greys the entry, one whose text does not begin with "0" checks it.
void refresh_item_states(script::Interpreter& in, MenuBuilder& builder, int position, MenuBuilder::Handle dropdown);

// The same for every drop-down of the window's bar.
void refresh_all_item_states(script::Interpreter& in, MenuBuilder& builder);

} // namespace shell
