// The runner's browser side in memory: a current directory, the return directory, counts.
#pragma once
#include "script/bounded_text.h"
#include "shell/run_hooks.h"

#include <string>

namespace shell {

// Keeps three paths apart: the current directory, the return directory and the browser's path,
// which moves only on a successful return. Saves and refreshes just raise counters.
class MemoryRunHooks : public RunHooks {
public:
    void save_return_directory() override
    {
        m_return_directory.assign(script::bounded(m_current, script::PathCapacity));
        ++m_saves;
    }
    bool change_to_return_directory() override
    {
        // Tested before any path is touched, so a failed change leaves both paths as they were.
        if (m_change_fails) return false;
        m_current = m_return_directory;
        m_browser_path = m_return_directory;
        return true;
    }
    void refresh_browser() override { ++m_refreshes; }

    // What "dirchange" and "setdisplay" do to the directories.
    void change_directory(std::string directory) { m_current = std::move(directory); }
    // Unlike save_return_directory, this copies the path whole and does not count as a save.
    void set_display() { m_return_directory = m_current; }
    void fail_change(bool fail) { m_change_fails = fail; }

    const std::string& current() const { return m_current; }
    const std::string& return_directory() const { return m_return_directory; }
    const std::string& browser_path() const { return m_browser_path; }
    int saves() const { return m_saves; }
    int refreshes() const { return m_refreshes; }

private:
    std::string m_current = "C:\\";
    // Empty until the first save or set_display; a return before then empties the current
    // directory too.
    std::string m_return_directory;
    std::string m_browser_path;
    bool m_change_fails = false;
    int m_saves = 0;
    int m_refreshes = 0;
};

} // namespace shell
