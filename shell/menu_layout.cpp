#include "shell/menu_layout.h"

#include "platform/case_folding.h"
#include "platform/utf8_text.h"

#include <algorithm>

namespace shell {

std::vector<TitleSlot> lay_out_titles(const std::vector<int>& widths, const std::vector<bool>& row_breaks,
                                      int bar_width)
{
    std::vector<TitleSlot> slots;
    int row = 0;
    int x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const bool forced = i < row_breaks.size() && row_breaks[i];
        // With bar_width 100, widths 40, 50 and 30 give x 0, x 40 and, as 120 exceeds 100, x 0 on
        // row 1. A title wider than the bar still gets a slot at x 0.
        if (i > 0 && (forced || (x > 0 && x + widths[i] > bar_width))) {
            ++row;
            x = 0;
        }
        slots.push_back({row, x, widths[i]});
        x += widths[i];
    }
    return slots;
}

int row_count(const std::vector<TitleSlot>& slots) { return slots.empty() ? 1 : slots.back().row + 1; }

std::vector<std::vector<std::size_t>> drop_down_columns(const DropDown& dropdown)
{
    std::vector<std::vector<std::size_t>> columns(1);
    for (std::size_t i = 0; i < dropdown.entries.size(); ++i) {
        if (dropdown.entries[i].column_break && !columns.back().empty()) columns.emplace_back();
        columns.back().push_back(i);
    }
    if (columns.back().empty() && columns.size() > 1) columns.pop_back();
    return columns;
}

ShownText shown_text(std::string_view text)
{
    ShownText out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "Save && E&xit" becomes "Save & Exit" with mnemonic_at 8. The first marked letter wins,
        // and a lone "&" at the end is kept as text.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && out.mnemonic_at < 0) out.mnemonic_at = static_cast<int>(out.text.size());
        }
        out.text += text[i];
    }
    return out;
}

char32_t mnemonic(std::string_view text)
{
    const ShownText s = shown_text(text);
    if (s.mnemonic_at < 0) return 0;
    // A character beyond ASCII takes several bytes; a byte that is not UTF-8 counts as the
    // Latin-1 character it is drawn as.
    return platform::fold_char(platform::char_at(s.text, static_cast<std::size_t>(s.mnemonic_at)).code);
}

} // namespace shell
