/*
 * Numbers the switchable windows for the menu and later finds a chosen one again by its title,
 * since an item carries no window id.
 */
#include "shell/system_commands.h"

#include "script/messages.h"

namespace shell {

std::vector<WindowListItem> window_list(const std::vector<ListedWindow>& windows, std::uint32_t main_window,
                                        bool mouse_present)
{
    const std::string clock = msg::load(msg::ClockTitle);
    std::vector<WindowListItem> items;
    int next = syscmd::FirstWindow;
    for (const ListedWindow& w : windows) {
        if (w.id == main_window || !w.visible || w.owned) continue;
        std::string title = w.title.substr(0, 256);
        if (title.empty() || title == "WinOldAp") continue;
        if (mouse_present && title == clock) continue;
        items.push_back({next, std::move(title), next == syscmd::FirstWindow});
        // Counts only the windows that are kept, so commands stay consecutive: with the second of
        // three windows skipped, the items get 1000 and 1001.
        ++next;
    }
    return items;
}

std::optional<std::uint32_t> window_titled(const std::vector<ListedWindow>& windows, const std::string& title)
{
    for (const ListedWindow& w : windows)
        if (w.title == title) return w.id;
    return std::nullopt;
}

} // namespace shell
