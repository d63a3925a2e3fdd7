// BL-DLL for the core on the Linux desktop: the platform interface over libbl-dll, plus the
// registration of this program's main window and the receiving of messages sent to it.
#pragma once
#include "platform/bl_dll.h"
#include "platform/dialogs.h"
#include "platform/working_directory.h"

#include <functional>

namespace host {

class HostBlDll : public platform::BlDll {
public:
    // The library's own message (a program not found) is shown through dialogs; script paths
    // of programs are named on the host through workdir.
    HostBlDll(platform::Dialogs& dialogs, platform::WorkingDirectory& workdir);
    ~HostBlDll() override;
    HostBlDll(const HostBlDll&) = delete;
    HostBlDll& operator=(const HostBlDll&) = delete;

    platform::WindowId find_baylark_window(platform::WindowId skip) override;
    platform::WindowId main_window() const override { return m_main; }
    bool dodarunrun(int show, std::string_view program, std::string_view parameters) override;
    void bring_win_forth(platform::WindowId window) override;
    bool ignite_baylark(std::string_view parameters) override;
    std::string dirdllcopy_read(std::size_t size) override;
    void dirdllcopy_write(std::string_view text) override;
    int win3mode(bool set, int value) override;
    std::optional<std::int32_t> send_message(platform::WindowId window, const platform::ProgramMessage& m) override;
    bool post_message(platform::WindowId window, const platform::ProgramMessage& m) override;

    using Handler = std::function<std::int32_t(const platform::ProgramMessage&)>;
    // Registers this program's main window under its class name; false when it cannot be.
    bool register_main_window(std::string_view class_name, Handler handler);
    // Handles what other programs sent or posted, waiting up to timeout_ms for the first.
    int dispatch_incoming(int timeout_ms);
    // Readable whenever dispatch_incoming has something to handle, for a desktop event loop.
    int event_descriptor() const;
    // Told of every program started, with its process id and show command (so the show
    // command can be applied to its first window).
    void on_started(std::function<void(int pid, int show)> hook) { m_on_started = std::move(hook); }

private:
    platform::WorkingDirectory& m_workdir;
    platform::WindowId m_main = 0;
    std::function<void(int pid, int show)> m_on_started;
};

} // namespace host
