// What the menu fuzz targets check for one input; the replay test feeds them the same way.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Loads the bytes as a menu file, then scans it for every item the bar shows (the first and
// last fifty): the bar's identifiers run on from 5000, and every item the load accepted is
// found by the scan. False when a check fails.
bool menu_load_one(const std::uint8_t* data, std::size_t size);

// The first two bytes choose the wanted identifier and the start mode; the rest is the menu
// text. The scan's result must lie inside the text. False when a check fails.
bool menu_scan_one(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
