#include "measure.h"

#include "dll/bl_dll.h"
#include "sysinfo/meminfo.h"

#include <sys/utsname.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bl_info {

namespace {

// The dialog shows the toolkit's primary screen: the monitor RandR marks primary, else the
// first. With several monitors that is one of them, not the whole root window; without RandR
// monitors the root window's size stays.
void primary_monitor_size(xcb_connection_t* c, xcb_window_t root, sysinfo::Measurements& m)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present) return;
    xcb_randr_get_monitors_reply_t* r = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr);
    if (!r) return;
    const xcb_randr_monitor_info_t* chosen = nullptr;
    for (auto i = xcb_randr_get_monitors_monitors_iterator(r); i.rem; xcb_randr_monitor_info_next(&i))
        if (!chosen || (i.data->primary && !chosen->primary)) chosen = i.data;
    if (chosen && chosen->width > 0 && chosen->height > 0) {
        m.screen_width = chosen->width;
        m.screen_height = chosen->height;
    }
    std::free(r);
}

} // namespace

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
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) {
        m.screen_width = it.data->width_in_pixels;
        m.screen_height = it.data->height_in_pixels;
        const int depth = it.data->root_depth > 24 ? 24 : it.data->root_depth;
        m.colors = 1ull << depth;
        primary_monitor_size(c, it.data->root, m);
    }
    xcb_disconnect(c);
}

} // namespace bl_info
