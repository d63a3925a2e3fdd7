// The string table of BL-BLNK.
#pragma once
#include <string>

namespace blanker::msg {

constexpr int PressAnyKey = 3;   // "Press Any Key"
constexpr int DayNames = 4;      // "SunMonTueWedThuFriSat"
constexpr int VersionText = 89;  // "Baylark Ver 6.8M": clock mode 0 and the default greeting
constexpr int ClockTitle = 90;   // "Baylark Clock"

// The text of a message number; "" for a number the table does not hold.
std::string load(int number);

} // namespace blanker::msg
