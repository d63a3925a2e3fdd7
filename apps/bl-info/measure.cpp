/*
 * Fills one Measurements record in two steps: measure() combines set values with what uname and
 * /proc/meminfo give, and measure_screen_without_toolkit() adds size and colours over a
 * short-lived X connection.
 */
#include "measure.h"

#include "dll/bl_dll.h"
#include "sysinfo/meminfo.h"

#include <sys/utsname.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bl_info {

sysinfo::Measurements measure()
{
    sysinfo::Measurements m;
    m.windows_major = 3;   // Baylark reports Windows 3.10
    m.windows_minor = 0x10;
    m.memory_mode = WIN3MODE(0, 0);
    // No expanded-memory manager exists on this host: the LIM lines keep "None" and "N/A".
    m.ems_present = false;

    utsname u{};
    if (::uname(&u) == 0) {
        char* end = nullptr;
        // A release of "6.8.0" gives 6 and 8: the first strtol stops at the dot, and the second
        // starts behind it and ends at the next one.
        m.dos_major = static_cast<int>(std::strtol(u.release, &end, 10));
        if (end && *end == '.') m.dos_minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    }

    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    text << in.rdbuf();
    const sysinfo::MemoryFigures f = sysinfo::memory_from_meminfo(text.str());
    m.largest_kb = f.largest_kb;
    m.conventional_kb = f.conventional_kb;
    return m;
}

void measure_screen_without_toolkit(sysinfo::Measurements& m)
{
    if (!std::getenv("DISPLAY")) return;
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    // xcb_connect returns an object even when it fails, so its error state is asked too and the
    // object is still released.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) {
        m.screen_width = it.data->width_in_pixels;
        m.screen_height = it.data->height_in_pixels;
        // A depth of 32 counts as 24, giving 16777216 colours.
        const int depth = it.data->root_depth > 24 ? 24 : it.data->root_depth;
        m.colors = 1ull << depth;
    }
    xcb_disconnect(c);
}

} // namespace bl_info
