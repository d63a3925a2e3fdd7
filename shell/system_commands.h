// The main window's own system commands and its list of the other programs' windows for
// switching, rebuilt each time the system menu opens.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {

namespace syscmd {
constexpr int About = 900;
constexpr int ReloadMenu = 901;
constexpr int CancelRun = 902;
constexpr int DirectoryExchange = 905;
constexpr int FirstWindow = 1000; // the window list counts up from here
} // namespace syscmd

// The time the About box stays up, and its timer.
constexpr int AboutMilliseconds = 3500;
constexpr int AboutTimer = 4;

// A top-level window as the window list sees it, topmost first.
struct ListedWindow {
    std::uint32_t id = 0;
    std::string title;
    bool visible = true;
    bool owned = false; // has an owner window
};

struct WindowListItem {
    int command = 0;
    std::string title;
    bool column_break = false; // the first item opens a new column of the system menu
};

// The window list: every visible, unowned top-level window other than the main window with a
// title, except "WinOldAp" and, when a mouse is present, the blanker's clock ("Baylark Clock").
std::vector<WindowListItem> window_list(const std::vector<ListedWindow>& windows, std::uint32_t main_window,
                                        bool mouse_present);

// The window a chosen item names: the first window, topmost first, whose title is exactly the
// item's; nothing when it has gone.
std::optional<std::uint32_t> window_titled(const std::vector<ListedWindow>& windows, const std::string& title);

} // namespace shell
