// Other programs' windows on GNOME, through Baylark's GNOME Shell extension (see
// extension/windows_service.js), which serves them on the session bus as org.baylark.Windows.
// GNOME has no interface of its own for them: without the extension enabled the service is not
// available, and problem() tells the user how to enable it.
#pragma once
#include "host/compositor/window_service.h"
#include "host/dbus/dbus_connection.h"

#include <memory>
#include <optional>
#include <string>

namespace host::gnome {

constexpr std::string_view ExtensionName = "baylark-windows@baylark";

class GnomeWindowService : public compositor::WindowService {
public:
    GnomeWindowService() = default;

    // Connects to the session bus at the first call; while the extension's name has no owner,
    // each call looks again, so an extension enabled meanwhile is found.
    bool available() override;
    std::string problem() const override { return m_problem; }

    bool list(std::vector<compositor::ServiceWindow>& out) override;
    bool window(std::string_view key, compositor::ServiceWindow& out) override;
    std::string active() override;
    bool outputs(std::vector<compositor::ServiceOutput>& out) override;
    bool stacking(std::vector<std::string>& topmost_first, std::string& active) override;
    bool act(std::string_view key, compositor::Action action, const compositor::HideMemo& unhide) override;
    bool hide(std::string_view key, compositor::HideMemo& memo) override;
    bool place(std::string_view key, const platform::Rect& frame) override;

    int descriptor() const override { return m_bus ? m_bus->descriptor() : -1; }
    unsigned handle_events() override;
    unsigned wait_change(int timeout_ms) override;
    bool lost() const override { return m_bus && m_bus->broken(); }

private:
    std::optional<dbus::Message> call(dbus::Message m);
    std::optional<std::string> string_answer(dbus::Message m);

    std::unique_ptr<dbus::Connection> m_bus;
    bool m_bus_tried = false;
    std::string m_owner; // the unique name of the extension's GNOME Shell
    std::string m_problem;
    unsigned m_changes = 0; // change bits told and not yet asked for
};

} // namespace host::gnome
