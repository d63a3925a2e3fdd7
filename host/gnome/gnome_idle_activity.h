// Input activity on GNOME from Mutter's idle monitor (org.gnome.Mutter.IdleMonitor on the
// session bus): a user-active watch fires at the next input event of any program, and is set
// again each time, so every burst of input reaches BL-DLL's idle counter. Mutter does not say
// what the input was: each firing counts as one event of kind "other" (a key or a button).
#pragma once
#include "host/dbus/dbus_connection.h"
#include "platform/input_activity.h"

#include <cstdint>
#include <memory>

namespace host::gnome {

class GnomeIdleActivity : public platform::InputActivity {
public:
    // Connects and sets the first watch; available() is false when Mutter's monitor is not there.
    GnomeIdleActivity();

    bool available() const override { return m_watch != 0; }
    void set_handler(Handler handler) override { m_handler = std::move(handler); }
    int descriptor() const override { return m_bus ? m_bus->descriptor() : -1; }
    int handle_pending() override;

private:
    bool add_watch();

    std::unique_ptr<dbus::Connection> m_bus;
    std::string m_owner; // the unique name of Mutter's monitor
    std::uint32_t m_watch = 0;
    Handler m_handler;
};

} // namespace host::gnome
