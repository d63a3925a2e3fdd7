// The in-memory BL-DLL: a simulated set of Baylark windows whose handlers answer at once,
// the shared buffer, and a record of the programs asked to start.
#pragma once
#include "platform/ascii_case.h"
#include "platform/bl_dll.h"
#include "platform/dialogs.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace platform {

class MemoryBlDll : public BlDll {
public:
    // A window's handler; nothing stands for a program that never answers.
    using Handler = std::function<std::optional<std::int32_t>(const ProgramMessage&)>;
    struct RunRequest {
        int show = 0;
        std::string program;
        std::string parameters;
    };
    struct Delivered {
        WindowId window = 0;
        ProgramMessage message;
    };

    explicit MemoryBlDll(Dialogs& dialogs) : m_dialogs(dialogs) {}

    WindowId find_baylark_window(WindowId skip) override;
    WindowId main_window() const override { return m_main; }
    bool dodarunrun(int show, std::string_view program, std::string_view parameters) override;
    void bring_win_forth(WindowId window) override;
    std::string dirdllcopy_read(std::size_t size) override;
    void dirdllcopy_write(std::string_view text) override;
    int win3mode(bool set, int value) override;
    std::optional<std::int32_t> send_message(WindowId window, const ProgramMessage& m) override;
    bool post_message(WindowId window, const ProgramMessage& m) override;

    // Test set-up: a window of another program (or this one's main window).
    WindowId add_window(std::string class_name, Handler handler);
    void remove_window(WindowId window);
    void set_main_window(WindowId window) { m_main = window; }
    // A program that cannot be found (letter case ignored); every other one can.
    void set_missing(std::string program) { m_missing.insert(fold_text(program)); }

    const std::vector<RunRequest>& runs() const { return m_runs; }
    const std::vector<Delivered>& sent() const { return m_sent; }
    const std::vector<Delivered>& posted() const { return m_posted; }
    void clear_records()
    {
        m_runs.clear();
        m_sent.clear();
        m_posted.clear();
    }
    // Hands the posted messages to their handlers, as their programs' loops would.
    void deliver_posted();

private:
    struct Window {
        std::string class_name;
        Handler handler;
    };

    Dialogs& m_dialogs;
    std::map<WindowId, Window> m_windows;
    WindowId m_next = 0x100;
    WindowId m_main = 0;
    std::set<std::string> m_missing;
    std::string m_buffer;
    // The directory exchange as the library carries it: what a handler stores travels back
    // whole, and the asker's next read gives it.
    int m_exchanges = 0;
    std::optional<std::string> m_reply;
    std::optional<std::string> m_answered;
    int m_memory_mode = 0;
    std::vector<RunRequest> m_runs;
    std::vector<Delivered> m_sent;
    std::vector<Delivered> m_posted;
    std::deque<Delivered> m_waiting;
};

} // namespace platform
