#include "platform/desktop.h"

namespace platform {

DesktopWindow Desktop::find(unsigned fields, const std::function<bool(const WindowInfo&)>& match)
{
    for (const WindowInfo& w : windows(fields))
        if (match(w)) return w.id;
    return 0;
}

void bring_win_forth(Desktop& desktop, DesktopWindow window)
{
    const auto info = desktop.window(window, field::Class | field::Style);
    if (!info) return;
    if (info->style & ws::Minimize) {
        // A DOS application's window wants the focus before it restores.
        if (info->class_name.compare(0, 3, "tty") == 0) desktop.activate(window);
        desktop.post_syscommand(window, SysCommand::Restore);
        return;
    }
    desktop.activate(window);
    if (!(info->style & ws::Disabled)) return;
    // Busy with a dialog: activate the first enabled window whose topmost owner it is.
    const std::vector<WindowInfo> all = desktop.windows(field::Style | field::Owner);
    auto owner_of = [&](DesktopWindow w) -> DesktopWindow {
        for (const WindowInfo& i : all)
            if (i.id == w) return i.owner;
        return 0;
    };
    for (const WindowInfo& i : all) {
        if (i.id == window || (i.style & ws::Disabled)) continue;
        DesktopWindow top = i.id;
        // Owner chains are short; the bound keeps a loop of owners from hanging the search.
        for (std::size_t step = 0; step <= all.size(); ++step) {
            const DesktopWindow up = owner_of(top);
            if (up == 0) break;
            top = up;
        }
        if (top == window) {
            desktop.activate(i.id);
            return;
        }
    }
}

} // namespace platform
