#include "platform/memory_desktop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

MemoryDesktop::Sim* MemoryDesktop::find(DesktopWindow window)
{
    for (Sim& w : m_windows)
        if (w.info.id == window) return &w;
    return nullptr;
}

// The id is filled in whatever the mask says; fields not asked for keep their WindowInfo defaults.
WindowInfo MemoryDesktop::copy(const Sim& w, unsigned fields) const
{
    WindowInfo info;
    info.id = w.info.id;
    if (fields & field::Title) info.title = w.info.title;
    if (fields & field::Class) info.class_name = w.info.class_name;
    if (fields & field::Style) info.style = w.info.style;
    if (fields & field::Rect) info.rect = w.info.rect;
    if (fields & field::Owner) info.owner = w.info.owner;
    if (fields & field::Pid) info.pid = w.info.pid;
    return info;
}

std::vector<WindowInfo> MemoryDesktop::windows(unsigned fields)
{
    std::vector<WindowInfo> list;
    list.reserve(m_windows.size());
    for (const Sim& w : m_windows) list.push_back(copy(w, fields));
    return list;
}

std::optional<WindowInfo> MemoryDesktop::window(DesktopWindow window, unsigned fields)
{
    const Sim* w = find(window);
    if (!w) return std::nullopt;
    return copy(*w, fields);
}

DesktopWindow MemoryDesktop::add_window(WindowInfo info, Place place, bool ignores_close)
{
    info.id = m_next++;
    // The starting rectangle also becomes the one a restore gives back.
    Sim w{info, ignores_close, false, info.rect};
    if (place == Place::Top) m_windows.insert(m_windows.begin(), std::move(w));
    else m_windows.push_back(std::move(w));
    ++m_changes;
    return info.id;
}

bool MemoryDesktop::remove_window(DesktopWindow window)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const Sim& w) { return w.info.id == window; });
    if (it == m_windows.end()) return false;
    m_windows.erase(it);
    // Owned windows outlive their owner here and become unowned, so no window keeps the id of a
    // removed one.
    for (Sim& w : m_windows)
        if (w.info.owner == window) w.info.owner = 0;
    if (m_main == window) m_main = 0;
    // Must come after the erase, or the search could pick the window that is going away.
    if (m_active == window) activate_next();
    ++m_changes;
    return true;
}

void MemoryDesktop::raise(DesktopWindow window)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const Sim& w) { return w.info.id == window; });
    // Rotating moves this window to the front and keeps the order of the rest: raising C in A, B,
    // C gives C, A, B.
    if (it != m_windows.end()) std::rotate(m_windows.begin(), it, it + 1);
}

void MemoryDesktop::activate_next()
{
    // Stays 0 when each remaining window is hidden or iconic.
    m_active = 0;
    for (const Sim& w : m_windows)
        if ((w.info.style & ws::Visible) && !(w.info.style & ws::Minimize)) {
            m_active = w.info.id;
            return;
        }
}

void MemoryDesktop::minimize(Sim& w)
{
    if (w.info.style & ws::Minimize) return;
    // The maximized state moves from the style into this flag, so that restore can bring it back.
    w.was_maximized = (w.info.style & ws::Maximize) != 0;
    w.info.style = (w.info.style | ws::Minimize | ws::Visible) & ~ws::Maximize;
    if (m_active == w.info.id) activate_next();
}

void MemoryDesktop::maximize(Sim& w)
{
    // A second maximize must not save the screen rectangle as the normal one, or a later restore
    // would have no smaller size to return to.
    if (!(w.info.style & (ws::Maximize | ws::Minimize))) w.normal = w.info.rect;
    w.info.style = (w.info.style | ws::Maximize | ws::Visible) & ~ws::Minimize;
    w.info.rect = Rect{0, 0, m_metrics.width, m_metrics.height};
}

void MemoryDesktop::restore(Sim& w)
{
    // Goes back one step at a time: a window minimized while maximized becomes maximized again,
    // and only a second restore gives it the normal rectangle.
    if (w.info.style & ws::Minimize) {
        w.info.style &= ~ws::Minimize;
        if (w.was_maximized) w.info.style |= ws::Maximize;
        w.was_maximized = false;
    } else if (w.info.style & ws::Maximize) {
        w.info.style &= ~ws::Maximize;
        w.info.rect = w.normal;
    }
    w.info.style |= ws::Visible;
}

bool MemoryDesktop::post_syscommand(DesktopWindow window, SysCommand command)
{
    Sim* w = find(window);
    if (!w) return false;
    // The title is copied now, because the hook or the close itself may destroy the window.
    const Posted posted{window, w->info.title, command};
    if (m_on_post) m_on_post(posted);
    m_posted.push_back(posted);
    w = find(window); // the hook may have changed the desktop
    // Still true: the command was posted, even though its window has gone since.
    if (!w) return true;
    switch (command) {
    case SysCommand::Close:
        // remove_window counts the change itself, and an ignored close counts none, so this case
        // returns before the counter below.
        if (!w->ignores_close) remove_window(window);
        return true;
    case SysCommand::Minimize: minimize(*w); break;
    case SysCommand::Maximize:
        maximize(*w);
        raise(window);
        m_active = window;
        break;
    case SysCommand::Restore:
        restore(*w);
        raise(window);
        m_active = window;
        break;
    }
    ++m_changes;
    return true;
}

bool MemoryDesktop::show(DesktopWindow window, ShowCommand command)
{
    Sim* w = find(window);
    if (!w) return false;
    switch (command) {
    case ShowCommand::Hide:
        // Cleared before activate_next runs, which would otherwise choose this same window again.
        w->info.style &= ~ws::Visible;
        if (m_active == window) activate_next();
        break;
    case ShowCommand::Normal:
        if (w->info.style & (ws::Minimize | ws::Maximize)) {
            w->was_maximized = false;
            if (w->info.style & ws::Maximize) w->info.rect = w->normal;
            w->info.style &= ~(ws::Minimize | ws::Maximize);
        }
        w->info.style |= ws::Visible;
        raise(window);
        m_active = window;
        break;
    case ShowCommand::Minimized:
    case ShowCommand::MinNoActive: minimize(*w); break;
    case ShowCommand::Maximized:
        maximize(*w);
        raise(window);
        m_active = window;
        break;
    }
    ++m_changes;
    return true;
}

bool MemoryDesktop::set_position(DesktopWindow window, const Rect& rect)
{
    Sim* w = find(window);
    if (!w) return false;
    w->info.rect = rect;
    ++m_changes;
    return true;
}

bool MemoryDesktop::can(Ability ability) const
{
    return std::find(m_unable.begin(), m_unable.end(), ability) == m_unable.end();
}

bool MemoryDesktop::set_title(DesktopWindow window, std::string_view title)
{
    Sim* w = find(window);
    if (!w) return false;
    w->info.title = std::string(title);
    ++m_changes;
    return true;
}

bool MemoryDesktop::activate(DesktopWindow window)
{
    if (!find(window)) return false;
    raise(window);
    m_active = window;
    ++m_changes;
    return true;
}

void MemoryDesktop::apply_show_command(int pid, ShowCommand command)
{
    m_show_requests.push_back({pid, command});
    for (const Sim& w : m_windows)
        if (pid != 0 && w.info.pid == pid) {
            show(w.info.id, command);
            // Only the topmost window of the process gets the command. Leaving at once also
            // matters because show may reorder the vector this loop walks.
            return;
        }
}

bool MemoryDesktop::wait_change(int timeout_ms)
{
    // Only changes made during the wait count; one made before the call is not reported.
    const std::uint64_t before = m_changes;
    if (m_on_wait) m_on_wait();
    else if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return m_changes != before;
}

} // namespace platform
