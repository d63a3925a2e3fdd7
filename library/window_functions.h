// The window control functions: other programs' top-level windows found by the beginning of
// their title, closed, hidden, iconized, zoomed, restored, placed, activated, retitled and
// waited for; the active window's title and the list of all titles.
#pragma once
#include "platform/desktop.h"
#include "script/dispatcher.h"

#include <string>
#include <string_view>

namespace library {

// The longest title "itemizewin", "wingetact" and "wintitle" hand on. A search compares the
// whole key with the whole title: a cut could make a key match a window it does not name.
constexpr std::size_t TitleLimit = 256;

// A title cut to limit bytes (never inside a UTF-8 sequence).
std::string_view read_title(std::string_view title, std::size_t limit);

// Whether a window of this title takes part at all: it has one, and it is not "WinOldAp".
bool is_titled(std::string_view title);

// The comparison of the window search: the title begins with the key, letter for letter.
bool title_matches(std::string_view title, std::string_view key);

// WINENUMFUNCX: the topmost window whose title begins with the key; an empty key stands for
// NewLark's main window (0 when there is none). 0 when nothing matches.
platform::DesktopWindow find_window(platform::Desktop& desktop, std::string_view key);

void fn_winclose(script::Interpreter& in, script::Call& c);
void fn_winhide(script::Interpreter& in, script::Call& c);
void fn_winiconize(script::Interpreter& in, script::Call& c);
void fn_winzoom(script::Interpreter& in, script::Call& c);
void fn_winshow(script::Interpreter& in, script::Call& c);
void fn_winplace(script::Interpreter& in, script::Call& c);
void fn_winactivate(script::Interpreter& in, script::Call& c);
void fn_wintitle(script::Interpreter& in, script::Call& c);
void fn_winwaitcls(script::Interpreter& in, script::Call& c);
void fn_wingetact(script::Interpreter& in, script::Call& c);
void fn_wincloseall(script::Interpreter& in, script::Call& c);
void fn_itemizewin(script::Interpreter& in, script::Call& c);

// The rectangle "winplace" gives for thousandths of the screen.
platform::Rect place_rect(int left, int top, int right, int bottom, const platform::ScreenMetrics& m);

} // namespace library
