// The desktop's session bus as a program finds it: the address in DBUS_SESSION_BUS_ADDRESS,
// else the user's own bus at $XDG_RUNTIME_DIR/bus. Without either, the toolkit would start a
// bus of its own (dbus-launch --autolaunch) that outlives the program; it is kept from that.
#pragma once

namespace host {

enum class SessionBus { Found, Missing };

// Before the toolkit starts. Missing: this process's D-Bus parts stay off; the programs it
// starts still get the environment as it was.
SessionBus settle_session_bus();

} // namespace host
