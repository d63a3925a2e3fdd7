// Feeds input activity to BL-DLL's journal-record hook, as the platform's hook chain would:
// each input event becomes one call of DARECORDHOOK with the action code, so the idle counter
// is zeroed and, with the notify flag set, the notify window gets its WM_USER message.
#pragma once
#include "platform/input_activity.h"

namespace host::x11 {

// Connects the source to DARECORDHOOK; call with the source of the program that installed the
// hook (INSTALLRECORD), and drive the source from the program's event loop.
void feed_record_hook(platform::InputActivity& activity);

} // namespace host::x11
