#include "blanker/blanker_strings.h"

#include "script/messages.h"

namespace blanker::msg {

namespace {
// BL-BLNK's numbers; the texts it shares with NewLark are read from NewLark's table.
struct Entry {
    int number;
    int shared; // NewLark's number of the same text, 0 for BL-BLNK's own
    std::string_view text;
};
constexpr Entry Table[] = {
    {PressAnyKey, 0, "Press Any Key"},
    {DayNames, ::msg::DayNames, {}},
    {VersionText, ::msg::WindowTitle, {}},
    {ClockTitle, ::msg::ClockTitle, {}},
};
} // namespace

std::string load(int number)
{
    for (const Entry& e : Table)
        if (e.number == number) return e.shared ? ::msg::load(e.shared) : std::string(e.text);
    return {};
}

} // namespace blanker::msg
