// BL-INFO's measurements on this host: Windows 3.10, the kernel's version as the DOS version,
// the memory figures of /proc/meminfo, no expanded-memory driver, the memory mode from BL-DLL.
#pragma once
#include "sysinfo/info_texts.h"

namespace bl_info {

// Everything but the screen figures, which come from the display.
sysinfo::Measurements measure();

// The screen of the X server named by DISPLAY, read without a toolkit (for --print), as the
// dialog shows it: the size of the primary monitor (RandR's primary, else the first; the root
// window without monitors) and 2 to the power of its colour depth (at most 2^24). Zeros
// without a display.
void measure_screen_without_toolkit(sysinfo::Measurements& m);

} // namespace bl_info
