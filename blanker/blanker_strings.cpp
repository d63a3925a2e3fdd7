#include "blanker/blanker_strings.h"

namespace blanker::msg {

namespace {
struct Entry {
    int number;
    std::string_view text;
};
constexpr Entry Table[] = {
    {PressAnyKey, "Press Any Key"},
    {DayNames, "SunMonTueWedThuFriSat"},
    {VersionText, "Baylark Ver 6.8M"},
    {ClockTitle, "Baylark Clock"},
};
} // namespace

std::string_view load(int number)
{
    for (const Entry& e : Table)
        if (e.number == number) return e.text;
    return {};
}

} // namespace blanker::msg
