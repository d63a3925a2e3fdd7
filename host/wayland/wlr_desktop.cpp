#include "host/wayland/wlr_desktop.h"

#include <algorithm>
#include <set>

namespace host::wayland {
namespace {

using platform::DesktopWindow;
namespace ws = platform::ws;
namespace field = platform::field;

} // namespace

WlrDesktop::WlrDesktop(Connection& connection, std::unique_ptr<CompositorControl> control)
    : m_conn(connection), m_list(connection), m_control(std::move(control))
{
    // The windows there are come with the first round trip, newest first, and the outputs'
    // places with them.
    m_conn.roundtrip();
    m_synced_at = std::chrono::steady_clock::now();
    m_list.first_announcements_done();
}

WlrDesktop::~WlrDesktop()
{
    // A compositor that sees the connection close drops what it has not read yet (libwayland's
    // server tells of the hang-up before the requests that came with it): the requests sent
    // last (a close of a window, say, right before the program ends) are answered first.
    if (m_asked) m_conn.roundtrip();
}

bool WlrDesktop::can(platform::Ability ability) const
{
    switch (ability) {
    case platform::Ability::Place: return m_control != nullptr;
    case platform::Ability::Retitle: return false; // no compositor lets one program retitle another's window
    }
    return true;
}

void WlrDesktop::sync()
{
    // The first call of a run comes right after the round trip that opened the desktop: made
    // a moment ago, with nothing asked of the compositor since, it still holds. Every other
    // listing makes its own.
    const bool just_opened = m_just_opened && !m_asked && std::chrono::steady_clock::now() - m_synced_at <= FreshFor;
    m_just_opened = false;
    if (just_opened) {
        m_conn.dispatch_pending();
    } else {
        m_conn.roundtrip();
        m_asked = false;
    }
    if (m_control && m_control->take_events()) ++m_control_changes;
    resolve_main();
}

std::optional<std::vector<CompositorView>> WlrDesktop::matched_views(Freshness freshness)
{
    if (!m_control) return std::nullopt;
    auto views = m_control->views(freshness);
    if (!views) return std::nullopt;
    if (match(*views) && freshness == Freshness::States && m_list.changes() != m_unmatched_at) {
        // Titles are not among the events that renew the states: a new window's may have
        // changed since. Read once more, and not again until the windows change.
        views = m_control->views(Freshness::Places);
        if (!views) return std::nullopt;
        if (match(*views)) m_unmatched_at = m_list.changes();
    }
    return views;
}

bool WlrDesktop::match(std::vector<CompositorView>& views)
{
    std::sort(views.begin(), views.end(), [](const CompositorView& a, const CompositorView& b) { return a.id < b.id; });
    auto has_view = [&](std::int64_t id) {
        const auto at = std::lower_bound(views.begin(), views.end(), id,
                                         [](const CompositorView& v, std::int64_t n) { return v.id < n; });
        return at != views.end() && at->id == id;
    };
    for (auto it = m_view_ids.begin(); it != m_view_ids.end();) {
        if (!m_list.find(it->first) || !has_view(it->second)) it = m_view_ids.erase(it);
        else ++it;
    }
    // A window not matched yet: the view of the same app id and title; among several alike,
    // the oldest window takes the oldest view (the compositor numbers its views as they come).
    std::vector<const Toplevel*> unmatched;
    for (const Toplevel* t : m_list.topmost_first())
        if (!m_view_ids.count(t->id)) unmatched.push_back(t);
    if (unmatched.empty()) return false;
    std::sort(unmatched.begin(), unmatched.end(), [](const Toplevel* a, const Toplevel* b) { return a->age < b->age; });
    std::set<std::int64_t> claimed;
    for (const auto& [window, view] : m_view_ids) claimed.insert(view);
    bool left = false;
    for (const Toplevel* t : unmatched) {
        bool found = false;
        for (const CompositorView& v : views)
            if (!claimed.count(v.id) && v.app_id == t->app_id && v.title == t->title) {
                m_view_ids[t->id] = v.id;
                claimed.insert(v.id);
                found = true;
                break;
            }
        left = left || !found;
    }
    return left;
}

const CompositorView* WlrDesktop::view_of(DesktopWindow window, const std::vector<CompositorView>& views) const
{
    const auto it = m_view_ids.find(window);
    if (it == m_view_ids.end()) return nullptr;
    for (const CompositorView& v : views)
        if (v.id == it->second) return &v;
    return nullptr;
}

std::optional<CompositorView> WlrDesktop::one_view(DesktopWindow window, Freshness freshness)
{
    const auto views = matched_views(freshness);
    if (!views) return std::nullopt;
    const CompositorView* v = view_of(window, *views);
    if (!v) return std::nullopt;
    return *v;
}

bool WlrDesktop::is_hidden(DesktopWindow window) const
{
    return std::find(m_hidden.begin(), m_hidden.end(), window) != m_hidden.end();
}

void WlrDesktop::forget_hidden(DesktopWindow window)
{
    m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), window), m_hidden.end());
}

bool WlrDesktop::minimized(const Toplevel& t, const CompositorView* view) const
{
    return t.minimized || (view && view->minimized);
}

bool WlrDesktop::maximized(const Toplevel& t, const CompositorView* view) const
{
    return t.maximized || (view && view->maximized);
}

platform::WindowInfo WlrDesktop::info_of(const Toplevel& t, unsigned fields, const CompositorView* view,
                                         const Monitor& mon) const
{
    platform::WindowInfo info;
    info.id = t.id;
    if (fields & field::Title) info.title = t.title;
    if (fields & field::Class) info.class_name = t.app_id;
    if (fields & field::Owner) info.owner = t.parent;
    if (fields & field::Style) {
        // A window this program hid is neither shown nor an icon; one on a workspace not
        // shown is not visible either, as a window on another desktop is not mapped.
        const bool hidden = is_hidden(t.id);
        const bool iconic = !hidden && minimized(t, view);
        if (!hidden && (iconic || !view || view->shown)) info.style |= ws::Visible;
        if (iconic) info.style |= ws::Minimize;
        if (!iconic && maximized(t, view)) info.style |= ws::Maximize;
        // The compositor does not tell another program a window's size limits.
        info.style |= ws::ThickFrame;
        if (t.parent != 0) info.style |= ws::Popup;
    }
    if ((fields & field::Rect) && view)
        info.rect = {view->outer.left - mon.x, view->outer.top - mon.y, view->outer.right - mon.x, view->outer.bottom - mon.y};
    if ((fields & field::Pid) && view) info.pid = view->pid;
    return info;
}

std::vector<platform::WindowInfo> WlrDesktop::windows(unsigned fields)
{
    sync();
    std::optional<std::vector<CompositorView>> views;
    if (fields & (field::Rect | field::Pid)) views = matched_views(Freshness::Places);
    else if (fields & field::Style) views = matched_views(Freshness::States);
    // A window that closed while the compositor's interface was read is left out.
    if (views) m_conn.dispatch_pending();
    const Monitor mon = (fields & field::Rect) ? monitor() : Monitor{};
    std::vector<platform::WindowInfo> out;
    std::vector<const Toplevel*> hidden;
    for (const Toplevel* t : m_list.topmost_first()) {
        if (is_hidden(t->id)) continue;
        out.push_back(info_of(*t, fields, views ? view_of(t->id, *views) : nullptr, mon));
    }
    for (DesktopWindow h : m_hidden)
        if (const Toplevel* t = m_list.find(h); t && t->complete)
            out.push_back(info_of(*t, fields, views ? view_of(t->id, *views) : nullptr, mon));
    return out;
}

std::optional<platform::WindowInfo> WlrDesktop::window(DesktopWindow window, unsigned fields)
{
    // A window's own fields as the compositor last told them, what has arrived read first.
    m_conn.dispatch_pending();
    if (m_control && m_control->take_events()) ++m_control_changes;
    std::optional<std::vector<CompositorView>> views;
    if (fields & (field::Rect | field::Pid)) views = matched_views(Freshness::Places);
    else if (fields & field::Style) views = matched_views(Freshness::States);
    if (views) m_conn.dispatch_pending();
    const Toplevel* t = m_list.find(window);
    if (!t || !t->complete) return std::nullopt;
    return info_of(*t, fields, views ? view_of(window, *views) : nullptr, (fields & field::Rect) ? monitor() : Monitor{});
}

void WlrDesktop::set_minimized(DesktopWindow window, bool on)
{
    if (m_control)
        if (const auto v = one_view(window, Freshness::States); v && m_control->set_minimized(*v, on)) return;
    m_list.set_minimized(window, on);
}

void WlrDesktop::set_maximized(DesktopWindow window, bool on)
{
    if (m_control)
        if (const auto v = one_view(window, Freshness::States); v && m_control->set_maximized(*v, on)) return;
    m_list.set_maximized(window, on);
}

void WlrDesktop::restore_shown(DesktopWindow window)
{
    // A hidden window is a minimized one that is not listed as an icon: shown, it is restored.
    const Toplevel* t = m_list.find(window);
    const auto v = m_control ? one_view(window, Freshness::States) : std::nullopt;
    const bool was_hidden = is_hidden(window);
    forget_hidden(window);
    if (t && (was_hidden || minimized(*t, v ? &*v : nullptr))) set_minimized(window, false);
}

bool WlrDesktop::post_syscommand(DesktopWindow window, platform::SysCommand command)
{
    m_asked = true;
    const Toplevel* t = m_list.find(window);
    if (!t) return false;
    switch (command) {
    case platform::SysCommand::Close: m_list.close(window); break;
    case platform::SysCommand::Minimize:
        forget_hidden(window);
        set_minimized(window, true);
        break;
    case platform::SysCommand::Maximize:
        restore_shown(window);
        set_maximized(window, true);
        activate(window);
        break;
    case platform::SysCommand::Restore: {
        const auto v = m_control ? one_view(window, Freshness::States) : std::nullopt;
        if (is_hidden(window) || minimized(*t, v ? &*v : nullptr)) restore_shown(window);
        else if (maximized(*t, v ? &*v : nullptr)) set_maximized(window, false);
        activate(window);
        break;
    }
    }
    wl_display_flush(m_conn.display());
    return true;
}

bool WlrDesktop::show(DesktopWindow window, platform::ShowCommand command)
{
    m_asked = true;
    const Toplevel* t = m_list.find(window);
    if (!t) return false;
    switch (command) {
    case platform::ShowCommand::Hide:
        // The protocol cannot unmap another program's window: it is minimized, and kept in
        // this program's list so that it stays findable.
        set_minimized(window, true);
        if (!is_hidden(window)) m_hidden.insert(m_hidden.begin(), window);
        break;
    case platform::ShowCommand::Normal: {
        const auto v = m_control ? one_view(window, Freshness::States) : std::nullopt;
        const bool was_maximized = maximized(*t, v ? &*v : nullptr);
        restore_shown(window);
        if (was_maximized) set_maximized(window, false);
        activate(window);
        break;
    }
    case platform::ShowCommand::Minimized:
    case platform::ShowCommand::MinNoActive:
        forget_hidden(window);
        set_minimized(window, true);
        break;
    case platform::ShowCommand::Maximized:
        restore_shown(window);
        set_maximized(window, true);
        activate(window);
        break;
    }
    wl_display_flush(m_conn.display());
    return true;
}

bool WlrDesktop::set_position(DesktopWindow window, const platform::Rect& rect)
{
    m_asked = true;
    const Toplevel* t = m_list.find(window);
    if (!m_control || !t) return false;
    // Once a window's view is known, placing it needs nothing more read.
    CompositorView v;
    if (const auto it = m_view_ids.find(window); it != m_view_ids.end()) {
        v.id = it->second;
        v.maximized = t->maximized || t->fullscreen;
    } else if (auto read = one_view(window, Freshness::States)) {
        v = *read;
    } else {
        return false;
    }
    // A maximized window would keep its place: it is placed as a normal window.
    if (v.maximized && !m_control->set_maximized(v, false)) m_list.set_maximized(window, false);
    const Monitor mon = monitor();
    return m_control->place(v, {rect.left + mon.x, rect.top + mon.y, rect.right + mon.x, rect.bottom + mon.y});
}

bool WlrDesktop::set_title(DesktopWindow window, std::string_view) { return m_list.find(window) != nullptr; }

bool WlrDesktop::activate(DesktopWindow window)
{
    m_asked = true;
    if (!m_list.find(window)) return false;
    if (is_hidden(window)) restore_shown(window);
    else if (const Toplevel* t = m_list.find(window); t && t->minimized) m_list.set_minimized(window, false);
    if (m_control) {
        // A window put away by the compositor's interface comes back through it.
        if (const auto v = one_view(window, Freshness::States); v && v->minimized) m_control->set_minimized(*v, false);
    }
    m_list.activate(window);
    wl_display_flush(m_conn.display());
    return true;
}

DesktopWindow WlrDesktop::active_window()
{
    sync();
    return m_list.active();
}

WlrDesktop::Monitor WlrDesktop::monitor()
{
    // The output that holds NewLark's main window, else the first one.
    const auto& outputs = m_conn.outputs();
    const Output* chosen = outputs.empty() ? nullptr : outputs.front().get();
    if (const Toplevel* main = m_list.find(m_main); main && !main->outputs.empty())
        for (const auto& o : outputs)
            if (o->output == main->outputs.front()) chosen = o.get();
    if (!chosen || chosen->width <= 0 || chosen->height <= 0) return Monitor{};
    return Monitor{chosen->name, chosen->x, chosen->y, chosen->width, chosen->height};
}

platform::ScreenMetrics WlrDesktop::metrics()
{
    m_conn.dispatch_pending();
    resolve_main();
    const Monitor mon = monitor();
    platform::ScreenMetrics m;
    m.width = mon.width;
    m.height = mon.height;
    if (!m_frame && m_control) {
        // The frame the compositor draws: the main window's, else any framed window's.
        if (const auto views = matched_views(Freshness::States)) {
            const CompositorView* framed = view_of(m_main, *views);
            if (!framed || framed->frame_top <= 0)
                for (const CompositorView& v : *views)
                    if (v.frame_top > 0 && !v.minimized) {
                        framed = &v;
                        break;
                    }
            if (framed && framed->frame_top > 0)
                m_frame = Frame{framed->frame_left, framed->frame_right, framed->frame_top, framed->frame_bottom};
        }
    }
    if (m_frame) {
        m.frame_x = std::max(m_frame->left, m_frame->right);
        m.frame_y = m_frame->bottom;
        m.caption = m_frame->top > m.frame_y ? m_frame->top - m.frame_y : m_frame->top;
    }
    m.min_width = 100;
    m.min_height = m.caption + 2 * m.frame_y;
    if (!m_bottom) {
        int bottom = mon.y + mon.height;
        // The part of the output that windows may cover ends above the bars.
        if (m_control)
            if (const auto area = m_control->usable_area(mon.name); area && area->height() > 0)
                bottom = std::min(bottom, area->bottom);
        m_bottom = bottom - mon.y;
    }
    m.arrangement_bottom = *m_bottom;
    return m;
}

void WlrDesktop::set_main_window(DesktopWindow window)
{
    // An id of another kind (an X window's) means nothing here.
    if (window != 0 && !m_list.find(window)) return;
    if (window == m_main) return;
    m_main = window;
    m_bottom.reset();
    m_frame.reset();
}

void WlrDesktop::find_main_window(const platform::OwnWindowKey& key)
{
    m_main_key = key;
    resolve_main();
}

void WlrDesktop::resolve_main()
{
    if (!m_main_key || (m_main != 0 && m_list.find(m_main))) return;
    const platform::OwnWindowKey& k = *m_main_key;
    for (const Toplevel* t : m_list.topmost_first())
        if (t->title == k.title && (t->app_id == k.class_name || t->app_id == k.app_id)) {
            set_main_window(t->id);
            return;
        }
}

void WlrDesktop::apply_show_command(int pid, platform::ShowCommand command)
{
    if (pid <= 0) return;
    DesktopWindow newest = 0;
    for (const Toplevel* t : m_list.topmost_first()) newest = std::max(newest, t->id);
    m_pending.push_back({pid, command, std::chrono::steady_clock::now() + ShowWait, newest});
    apply_pending_shows();
}

void WlrDesktop::apply_pending_shows()
{
    const auto now = std::chrono::steady_clock::now();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [&](const PendingShow& p) { return p.deadline <= now; }),
                    m_pending.end());
    if (m_pending.empty()) return;
    std::vector<const Toplevel*> fresh;
    DesktopWindow oldest_start = m_pending.front().newer_than;
    for (const PendingShow& p : m_pending) oldest_start = std::min(oldest_start, p.newer_than);
    for (const Toplevel* t : m_list.topmost_first())
        if (t->id > oldest_start) fresh.push_back(t);
    if (fresh.empty()) return;
    // In the order they came, so that a program's first window is the one taken.
    std::sort(fresh.begin(), fresh.end(), [](const Toplevel* a, const Toplevel* b) { return a->id < b->id; });
    const auto views = matched_views(Freshness::Places);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const Toplevel* found = nullptr;
        for (const Toplevel* t : fresh) {
            if (t->id <= it->newer_than) continue;
            // Without the compositor's interface no process is known: the first new window.
            const CompositorView* v = views ? view_of(t->id, *views) : nullptr;
            if (!m_control || (v && v->pid == it->pid)) {
                found = t;
                break;
            }
        }
        if (!found) {
            ++it;
            continue;
        }
        if (it->command != platform::ShowCommand::Normal) show(found->id, it->command);
        it = m_pending.erase(it);
    }
}

void WlrDesktop::handle_events()
{
    m_conn.dispatch_pending();
    if (m_control && m_control->take_events()) ++m_control_changes;
    resolve_main();
    if (!m_pending.empty()) apply_pending_shows();
}

bool WlrDesktop::wait_change(int timeout_ms)
{
    auto changes = [this] { return m_list.changes() + m_control_changes; };
    if (changes() == m_seen) {
        m_conn.wait(timeout_ms, m_control ? m_control->descriptor() : -1);
        if (m_control && m_control->take_events()) ++m_control_changes;
        if (!m_pending.empty()) apply_pending_shows();
    } else {
        handle_events();
    }
    const bool changed = changes() != m_seen;
    m_seen = changes();
    return changed;
}

bool WlrDesktop::other_fullscreen_window(DesktopWindow except)
{
    m_conn.dispatch_pending();
    for (const Toplevel* t : m_list.topmost_first())
        if (t->id != except && t->fullscreen && !t->minimized) return true;
    return false;
}

bool WlrDesktop::idle_inhibited() { return m_control && m_control->idle_inhibited(); }

} // namespace host::wayland
