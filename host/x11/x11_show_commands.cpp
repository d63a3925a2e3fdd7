/*
 * Each queued command moves through stages over successive apply() calls: no window known, window
 * settling, then done, or for a hide, repeated until the window leaves the managed list. An
 * entry's window, ready and hidden members hold its stage, so apply() has to be called again while
 * pending() is true. The window list is fetched only after new windows were noted or while an
 * entry already has its window.
 */
#include "host/x11/x11_show_commands.h"

#include <algorithm>

namespace host::x11 {

void ShowCommands::add(int pid, platform::ShowCommand command)
{
    if (pid <= 0) return;
    Pending p;
    p.pid = pid;
    p.command = command;
    p.deadline = Clock::now() + Wait;
    m_pending.push_back(p);
    // The program's window may be mapped already, so the next apply() looks even if no new window
    // is noted.
    m_new_windows = true;
}

int ShowCommands::next_due(int timeout_ms) const
{
    // One waiting for its window to settle is due within a short time.
    for (const Pending& p : m_pending)
        if (p.window != 0) timeout_ms = std::min(timeout_ms, static_cast<int>(Settle.count()));
    return timeout_ms;
}

void ShowCommands::apply(ShowTarget& target)
{
    const auto now = Clock::now();
    // Expiry comes first and also ends hides still being repeated.
    std::erase_if(m_pending, [&](const Pending& p) { return p.deadline <= now; });
    const bool settling = std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.window != 0; });
    if (m_pending.empty() || (!m_new_windows && !settling)) return;
    m_new_windows = false;
    const std::vector<platform::WindowInfo> list = target.mapped_in_order();
    auto managed = [&](xcb_window_t w) {
        return std::any_of(list.begin(), list.end(), [&](const platform::WindowInfo& i) { return i.id == w; });
    };
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->hidden) {
            // Until the window manager has let the window go, it is hidden again.
            const bool still = managed(it->window);
            if (still) {
                target.apply(it->window, platform::ShowCommand::Hide);
                it->ready = now + Settle;
            }
            if (!still && now >= it->ready) it = m_pending.erase(it);
            else ++it;
            continue;
        }
        auto w = std::find_if(list.begin(), list.end(), [&](const platform::WindowInfo& i) { return i.pid == it->pid; });
        if (w == list.end()) {
            ++it;
            continue;
        }
        // Only once the window manager has shown it: a command before that would be undone.
        const std::optional<bool> shown = target.viewable(w->id);
        if (shown && !*shown) {
            ++it;
            continue;
        }
        // A different window restarts the wait: seen at 1000 ms, it gets its command no earlier
        // than 1150 ms.
        if (shown && it->window != w->id) {
            it->window = w->id;
            it->ready = now + Settle;
        }
        if (shown && now < it->ready) {
            ++it;
            continue;
        }
        // When the window is gone, shown is empty, so nothing is sent and the entry is erased
        // below.
        if (shown && it->command != platform::ShowCommand::Normal) target.apply(w->id, it->command);
        if (shown && it->command == platform::ShowCommand::Hide) {
            it->hidden = true;
            it->ready = now + 2 * Settle;
            ++it;
            continue;
        }
        it = m_pending.erase(it);
    }
}

} // namespace host::x11
