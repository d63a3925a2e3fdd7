#include "host/session_bus.h"

#include "dll/bl_dll.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr const char* AddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Below /dev/null, which is no directory, so no socket can ever be there.
constexpr const char* NoBusAddress = "unix:path=/dev/null/no-session-bus";

// The bus a user session (systemd, elogind) keeps at a fixed place, where the D-Bus library
// looks before it would start one.
bool user_bus_socket()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    const std::string path = std::string(runtime) + "/bus";
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace

SessionBus settle_session_bus()
{
    // The library takes an empty address for none at all, and starts a bus then too.
    if (const char* address = std::getenv(AddressVariable); address && *address) return SessionBus::Found;
    if (user_bus_socket()) return SessionBus::Found;
    // An address that can never be reached: connecting fails at once and no bus is started.
    ::setenv(AddressVariable, NoBusAddress, 1);
    dll::keep_from_started_programs(AddressVariable);
    return SessionBus::Missing;
}

} // namespace host
