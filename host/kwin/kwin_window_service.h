// Other programs' windows on KDE Plasma, through KWin's scripting interface on the session bus
// (org.kde.KWin, /Scripting): a small script of ours, loaded once for this program, lists the
// windows and acts on them; it reaches this program by calling it (see kwin_window_script.js),
// and its calls are taken only from the bus name that owns org.kde.KWin.
#pragma once
#include "host/compositor/window_service.h"
#include "host/dbus/dbus_connection.h"
#include "host/json_value.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace host::kwin {

using Json = host::JsonValue;

// The script's source, as shipped; @BAYLARK_SERVICE@ stands for the program's bus name.
const char* kwin_window_script();

class KWinWindowService : public compositor::WindowService {
public:
    KWinWindowService();
    ~KWinWindowService() override;
    KWinWindowService(const KWinWindowService&) = delete;
    KWinWindowService& operator=(const KWinWindowService&) = delete;

    // Connects to the session bus and loads the script, once; later calls say how that went.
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

    // The script's name in KWin, as last loaded.
    const std::string& script_name() const { return m_plugin; }
    // The program's own name on the session bus, which the script calls ("" before the first use).
    std::string bus_name() const { return m_bus ? m_bus->unique_name() : std::string(); }
    // How often the script was loaded (once, unless KWin dropped the program's waiting call).
    int loads() const { return m_loads; }
    // KWin gives up on a call after 25 s; a call that has waited longer than this is not used
    // for a request (the script is loaded afresh instead). Tests shorten it.
    static constexpr std::chrono::milliseconds PollLifetime{20000};
    void set_poll_lifetime(std::chrono::milliseconds lifetime) { m_poll_lifetime = lifetime; }

private:
    using Clock = std::chrono::steady_clock;
    // Sends one request (a JSON object's members, without "n") and waits for its answer.
    std::optional<Json> request(const std::string& members);
    std::optional<Json> request_once(const std::string& members);
    bool load_script();
    void unload_script();
    // Takes what has arrived: keeps the script's waiting call, answers its notices of change,
    // refuses calls from anyone else.
    void serve();
    bool wait_answer(int n, Clock::time_point deadline, std::optional<Json>& answer);
    // Replies to one of the script's waiting calls with a request.
    bool answer(const dbus::Message& poll, std::string_view request);

    std::unique_ptr<dbus::Connection> m_bus;
    bool m_tried = false;
    std::string m_problem;
    std::string m_kwin;        // the unique name that owns org.kde.KWin
    std::string m_plugin_base; // the script's name in KWin, less the number of the load
    std::string m_plugin;
    std::string m_script_path;
    bool m_loaded = false;
    int m_loads = 0;
    std::optional<dbus::Message> m_poll; // the script's call, waiting for the next request
    Clock::time_point m_poll_since;
    std::vector<std::string> m_answers;  // answers that came with the script's calls
    int m_next = 0;
    unsigned m_changes = 0; // change bits told and not yet asked for
    std::chrono::milliseconds m_poll_lifetime = PollLifetime;
};

} // namespace host::kwin
