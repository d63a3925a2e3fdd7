// The platform services one program hands to its core, one interface per service.
#pragma once
#include "platform/bl_dll.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/environment.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "platform/input.h"
#include "platform/menu_source.h"
#include "platform/message_pump.h"
#include "platform/profile.h"
#include "platform/working_directory.h"

namespace platform {

// Holds references, so it owns nothing and each service must outlive it. A reference cannot be
// left empty or pointed elsewhere: whoever creates the struct supplies every service, in the order
// declared here, and it can be copied but not assigned.
struct Services {
    Dialogs& dialogs;
    MessagePump& pump;
    Clock& clock;
    Environment& environment;
    Profile& profile;
    Input& input;
    FileReader& files;
    MenuSource& menu_source;
    FileSystem& file_system;
    Clipboard& clipboard;
    BlDll& dll;
    WorkingDirectory& workdir;
    Desktop& desktop;
};

} // namespace platform
