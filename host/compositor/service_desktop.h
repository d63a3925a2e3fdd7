// The desktop of other programs' windows over a window service inside the compositor: the
// service's windows topmost first, each under a small number of its own for the program's
// lifetime, plus the windows this program hid (listed below the others, as hidden windows
// stay findable); the screen as the output that holds NewLark's main window.
#pragma once
#include "host/compositor/window_service.h"
#include "platform/desktop.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace host::compositor {

class ServiceDesktop : public platform::Desktop {
public:
    explicit ServiceDesktop(WindowService& service);

    // Told once, with the service's words, when a search finds the service out of reach (GNOME
    // without Baylark's extension): the user learns why no window is found.
    void on_unavailable(std::function<void(const std::string&)> report) { m_report = std::move(report); }

    // Windows are placed when the service is there; no compositor lets one program retitle
    // another's window.
    bool can(platform::Ability ability) const override;
    std::vector<platform::WindowInfo> windows(unsigned fields) override;
    std::optional<platform::WindowInfo> window(platform::DesktopWindow window, unsigned fields) override;
    // While only the stacking changed since the windows were read, a key that one window alone
    // matches is found without asking the compositor anything.
    platform::DesktopWindow find(unsigned fields, const std::function<bool(const platform::WindowInfo&)>& match) override;
    bool post_syscommand(platform::DesktopWindow window, platform::SysCommand command) override;
    bool show(platform::DesktopWindow window, platform::ShowCommand command) override;
    bool set_position(platform::DesktopWindow window, const platform::Rect& rect) override;
    bool set_title(platform::DesktopWindow window, std::string_view title) override;
    bool activate(platform::DesktopWindow window) override;
    platform::DesktopWindow active_window() override;
    platform::ScreenMetrics metrics() override;
    void set_main_window(platform::DesktopWindow window) override;
    platform::DesktopWindow main_window() const override { return m_main; }
    // NewLark's main window is the listed window of its process, class (or app id) and title.
    void find_main_window(const platform::OwnWindowKey& key) override { m_main_key = key; }
    bool lost() const override { return m_service.lost(); }
    void apply_show_command(int pid, platform::ShowCommand command) override;
    bool show_commands_pending() const override { return !m_pending.empty(); }
    int descriptor() const override { return m_service.descriptor(); }
    void handle_events() override;
    bool wait_change(int timeout_ms) override;

    // The number that stands for a service's window key (given on first sight), and back.
    platform::DesktopWindow id_of(const std::string& key);
    const std::string* key_of(platform::DesktopWindow window) const;

    // How long a show command waits for its program's window.
    static constexpr std::chrono::milliseconds ShowWait{5000};

private:
    struct Hidden {
        std::string key;
        HideMemo memo;
    };
    struct PendingShow {
        int pid = 0;
        platform::ShowCommand command = platform::ShowCommand::Normal;
        std::chrono::steady_clock::time_point deadline;
    };
    struct Screen {
        ServiceOutput output;
        bool known = false;
    };

    platform::WindowInfo info_of(const ServiceWindow& w, unsigned fields, const platform::Rect& origin);
    // The service's windows as last listed (read again when there are none): nullptr when the
    // service did not answer.
    const std::vector<ServiceWindow>* listed();
    const ServiceWindow* listed(const std::string& key);
    // Takes the service's notices of change: what was read of the windows is dropped.
    void take_notices();
    void drop_cache();
    const Hidden* hidden(const std::string& key) const;
    void forget_hidden(const std::string& key);
    HideMemo unhide_memo(const std::string& key) const;
    bool act(platform::DesktopWindow window, Action action);
    Screen screen();
    void apply_pending_shows();

    WindowService& m_service;
    std::function<void(const std::string&)> m_report;
    bool m_reported = false;
    std::unordered_map<std::string, platform::DesktopWindow> m_ids;
    std::vector<std::string> m_keys; // m_keys[id - 1]
    std::vector<Hidden> m_hidden;    // most recently hidden first
    platform::DesktopWindow m_main = 0;
    std::optional<platform::OwnWindowKey> m_main_key; // to find it by, until it is found
    void resolve_main(const std::vector<ServiceWindow>& list);
    std::optional<int> m_bottom;     // the arrangement bottom, recorded once
    struct Frame {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    std::optional<Frame> m_frame;    // of a framed window, once one was seen
    std::vector<PendingShow> m_pending;
    bool m_changed = false;          // a change of its own (a hide) not yet reported
    // What was last read of the windows and outputs, kept until the service tells of a change
    // (its own actions' changes it tells before it answers them): a search, a count and a read
    // of one window between them ask the compositor nothing.
    std::optional<std::vector<ServiceWindow>> m_list;
    std::optional<std::vector<ServiceOutput>> m_outputs;
    bool m_order_stale = false; // the windows kept hold, their order and the active one may not
};

} // namespace host::compositor
