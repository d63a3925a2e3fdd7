// Where the menu bar's titles and a drop-down's entries stand: titles in rows (a "|" title
// starts a new row, and a row that is full wraps), entries in columns (a "|" item starts a new
// column). Widths come from the view; the rules are here.
#pragma once
#include "shell/menu_bar.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct TitleSlot {
    int row = 0;
    int x = 0;
    int width = 0;
};

// One slot per title. A title starts a new row when it has the row break or when it would
// end beyond bar_width and is not the first of its row.
std::vector<TitleSlot> lay_out_titles(const std::vector<int>& widths, const std::vector<bool>& row_breaks,
                                      int bar_width);
int row_count(const std::vector<TitleSlot>& slots);

// The entries of a drop-down by column: indexes into entries, in order. A column break on the
// first entry opens no empty column.
std::vector<std::vector<std::size_t>> drop_down_columns(const DropDown& dropdown);

// A menu text as shown: "&" marks dropped ("&&" shows one "&"), and the position of the
// mnemonic letter in the shown text (-1 when none).
struct ShownText {
    std::string text;
    int mnemonic_at = -1;
};
ShownText shown_text(std::string_view text);
// The mnemonic character with its letter case folded (platform::fold_char; "&Über" gives
// U+00FC, "E&xit" 'x'), to compare with the folded character typed; 0 when none.
char32_t mnemonic(std::string_view text);

} // namespace shell
