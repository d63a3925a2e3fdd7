/*
 * Presents the windows and outputs of a compositor service as a desktop with numeric window ids
 * and coordinates relative to one output. Reads go through a cached window list, which notices
 * from the service either drop or mark as out of order, and listed() brings it up to date before
 * use. Hiding is kept track of here: a hidden window stays in m_hidden with the memo that the
 * service needs to show it again. Show commands for programs still starting wait in m_pending
 * until a window of that process appears or their time runs out.
 */
#include "host/compositor/service_desktop.h"

#include "platform/ascii_case.h"

#include <algorithm>

namespace host::compositor {
namespace {

namespace ws = platform::ws;
namespace field = platform::field;
using platform::DesktopWindow;

// Used both ways: with the output's origin subtracted for callers, added for the service. With an
// output starting at x = 1920, a window at 2000 is told as 80, and 80 is sent back as 2000.
platform::Rect shifted(const platform::Rect& r, int dx, int dy)
{
    return platform::Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The right and lower edges are outside, so a point on the border between two adjoining outputs
// belongs to just one.
bool contains(const platform::Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

} // namespace

ServiceDesktop::ServiceDesktop(WindowService& service) : m_service(service) {}

bool ServiceDesktop::can(platform::Ability ability) const
{
    switch (ability) {
    case platform::Ability::Place: return m_service.available();
    case platform::Ability::Retitle: return false;
    }
    return false;
}

// Tried on every full reading of the list until a window fits. A pid of 0 or less, or an empty
// title, fits any window; the class may equal either the class name or the application id.
void ServiceDesktop::resolve_main(const std::vector<ServiceWindow>& list)
{
    if (!m_main_key) return;
    const platform::OwnWindowKey& k = *m_main_key;
    // KWin writes an X client's class in lower case ("peanuts24").
    const std::string klass = platform::fold_text(k.class_name), app_id = platform::fold_text(k.app_id);
    for (const ServiceWindow& w : list)
        if ((k.pid <= 0 || w.pid == k.pid) && (platform::fold_text(w.class_name) == klass || platform::fold_text(w.class_name) == app_id) &&
            (k.title.empty() || w.title == k.title)) {
            // The search is over for good once the key is dropped. The reference taken from it
            // above must not be used after this.
            m_main_key.reset();
            set_main_window(id_of(w.key));
            return;
        }
}

// Ids count up from 1 in the order keys are first seen, and 0 means no window. Keys are not taken
// out again when a window goes, so an old id does not come to mean another window.
DesktopWindow ServiceDesktop::id_of(const std::string& key)
{
    if (key.empty()) return 0;
    auto [it, fresh] = m_ids.try_emplace(key, 0);
    if (fresh) {
        m_keys.push_back(key);
        it->second = static_cast<DesktopWindow>(m_keys.size());
    }
    return it->second;
}

const std::string* ServiceDesktop::key_of(DesktopWindow window) const
{
    if (window == 0 || window > m_keys.size()) return nullptr;
    return &m_keys[window - 1];
}

// The pointer leads into m_hidden and holds only until that list changes.
const ServiceDesktop::Hidden* ServiceDesktop::hidden(const std::string& key) const
{
    for (const Hidden& h : m_hidden)
        if (h.key == key) return &h;
    return nullptr;
}

void ServiceDesktop::forget_hidden(const std::string& key)
{
    m_hidden.erase(std::remove_if(m_hidden.begin(), m_hidden.end(), [&](const Hidden& h) { return h.key == key; }),
                   m_hidden.end());
}

// An empty memo tells act that the window was not hidden by this program, which is why show never
// stores an empty one.
HideMemo ServiceDesktop::unhide_memo(const std::string& key) const
{
    const Hidden* h = hidden(key);
    return h ? h->memo : HideMemo{};
}

// Besides filling in the fields asked for, this gives unseen windows their ids and may record
// m_frame, which metrics relies on.
platform::WindowInfo ServiceDesktop::info_of(const ServiceWindow& w, unsigned fields, const platform::Rect& origin)
{
    platform::WindowInfo info;
    info.id = id_of(w.key);
    if (fields & field::Title) info.title = w.title;
    if (fields & field::Class) info.class_name = w.class_name;
    if (fields & field::Pid) info.pid = w.pid;
    if (fields & field::Owner) info.owner = id_of(w.owner_key);
    if (fields & field::Rect) info.rect = shifted(w.frame, -origin.left, -origin.top);
    if (fields & field::Style) {
        // A window this program hid is neither visible nor an icon, though the compositor
        // keeps it minimized.
        const bool is_hidden = hidden(w.key) != nullptr;
        if (!is_hidden) info.style |= ws::Visible;
        if (!is_hidden && (w.states & state::Minimized)) info.style |= ws::Minimize;
        if (w.states & state::Maximized) info.style |= ws::Maximize;
        if (!(w.states & state::FixedSize)) info.style |= ws::ThickFrame;
        if (w.states & state::Popup) info.style |= ws::Popup;
        if (w.states & state::Disabled) info.style |= ws::Disabled;
    }
    // The frame of a window with one, for the frame metrics: a normal window's, since a
    // decoration drops its borders around a maximized or full-screen window.
    if (!m_frame && !(w.states & (state::Maximized | state::Fullscreen))) {
        const Frame f{w.client.left - w.frame.left, w.frame.right - w.client.right, w.client.top - w.frame.top,
                      w.frame.bottom - w.client.bottom};
        // A window without decoration has a client as large as its frame and is passed over; a
        // later window can still supply the measures.
        if ((f.top > 0 || f.left > 0) && f.left >= 0 && f.right >= 0 && f.bottom >= 0) m_frame = f;
    }
    return info;
}

// The measures in m_frame and m_bottom are not part of the cache: they stay until another main
// window is set.
void ServiceDesktop::drop_cache()
{
    m_list.reset();
    m_outputs.reset();
    m_order_stale = false;
}

// A change of windows makes the whole cache useless; any other change only marks the order, which
// is cheaper to bring up to date. m_changed remembers the news for wait_change.
void ServiceDesktop::take_notices()
{
    const unsigned changes = m_service.handle_events();
    if (changes == 0) return;
    m_changed = true;
    if (changes & change::Windows) drop_cache();
    else m_order_stale = true;
}

// Gives nullptr when the service cannot be read. The pointer leads into m_list, which a later call
// may replace or drop, so callers that go on to use other methods copy the list first.
const std::vector<ServiceWindow>* ServiceDesktop::listed()
{
    take_notices();
    if (m_list && m_order_stale) {
        // Only the stacking changed: the windows kept are put in the new order.
        std::vector<std::string> order;
        std::string active;
        if (m_service.stacking(order, active)) {
            // The map points into m_list, which therefore stays untouched until the new list is
            // complete.
            std::unordered_map<std::string, const ServiceWindow*> by_key;
            for (const ServiceWindow& w : *m_list) by_key.emplace(w.key, &w);
            std::vector<ServiceWindow> again;
            again.reserve(m_list->size());
            for (const std::string& key : order)
                if (auto it = by_key.find(key); it != by_key.end()) {
                    ServiceWindow w = *it->second;
                    // Activation arrives with the order, so this flag is set anew for each window
                    // while its other states are kept.
                    w.states = (w.states & ~state::Active) | (key == active ? state::Active : 0);
                    again.push_back(std::move(w));
                }
            // If the order names five windows and only four are known, the new list is one short
            // and everything is read again. A kept window that the order no longer names simply
            // drops out.
            if (again.size() == order.size()) m_list = std::move(again);
            else m_list.reset(); // a window the list does not know: read them all
        } else {
            m_list.reset();
        }
        m_order_stale = false;
    }
    if (!m_list) {
        std::vector<ServiceWindow> list;
        if (!m_service.list(list)) return nullptr;
        m_list = std::move(list);
        m_order_stale = false;
        resolve_main(*m_list);
    }
    return &*m_list;
}

platform::DesktopWindow ServiceDesktop::find(unsigned fields, const std::function<bool(const platform::WindowInfo&)>& match)
{
    take_notices();
    if (m_list && m_order_stale && m_service.available()) {
        // Every window's fields hold; only which of several matches is topmost needs the order.
        const platform::Rect origin = (fields & field::Rect) ? screen().output.geometry : platform::Rect{};
        const std::vector<ServiceWindow> list = *m_list;
        DesktopWindow found = 0;
        int matches = 0;
        for (const ServiceWindow& w : list)
            if (match(info_of(w, fields, origin)) && ++matches == 1) found = id_of(w.key);
        // With no match or just one, the order cannot alter the answer. With two or more, the base
        // class searches again, so match may be called more than once for the same window.
        if (matches <= 1) return found;
    }
    return platform::Desktop::find(fields, match);
}

// The Active flag may be out of date here, which info_of does not mind. active_window needs it
// exact and so uses the other listed.
const ServiceWindow* ServiceDesktop::listed(const std::string& key)
{
    // One window's fields hold while only the order changed: no need to read it.
    take_notices();
    const std::vector<ServiceWindow>* list = m_list ? &*m_list : listed();
    if (!list) return nullptr;
    for (const ServiceWindow& w : *list)
        if (w.key == key) return &w;
    return nullptr;
}

std::vector<platform::WindowInfo> ServiceDesktop::windows(unsigned fields)
{
    if (!m_service.available()) {
        // The service's problem is reported at most once, however often the windows are asked for.
        if (m_report && !m_reported) m_report(m_service.problem());
        m_reported = true;
        return {};
    }
    const platform::Rect origin = (fields & field::Rect) ? screen().output.geometry : platform::Rect{};
    const std::vector<ServiceWindow>* got = listed();
    if (!got) return {};
    const std::vector<ServiceWindow> list = *got; // what follows may read them again
    std::vector<platform::WindowInfo> out;
    out.reserve(list.size());
    // One slot for each entry of m_hidden, in the same order. A slot still null after the loop
    // means the service no longer lists that window.
    std::vector<const ServiceWindow*> below(m_hidden.size(), nullptr);
    for (const ServiceWindow& w : list) {
        const auto h = std::find_if(m_hidden.begin(), m_hidden.end(), [&](const Hidden& x) { return x.key == w.key; });
        if (h != m_hidden.end()) {
            below[static_cast<std::size_t>(h - m_hidden.begin())] = &w;
            continue;
        }
        out.push_back(info_of(w, fields, origin));
    }
    // The hidden windows below the others, most recently hidden first; those gone are let go.
    std::vector<Hidden> still;
    for (std::size_t k = 0; k < m_hidden.size(); ++k)
        if (below[k]) {
            out.push_back(info_of(*below[k], fields, origin));
            still.push_back(m_hidden[k]);
        }
    // Replaced only after the loop, because info_of looks the windows up in m_hidden to tell that
    // they are hidden.
    m_hidden = std::move(still);
    return out;
}

std::optional<platform::WindowInfo> ServiceDesktop::window(DesktopWindow window, unsigned fields)
{
    const std::string* key = key_of(window);
    const ServiceWindow* w = key ? listed(*key) : nullptr;
    if (!w) return std::nullopt;
    const ServiceWindow copy = *w; // the screen may read the windows again
    const platform::Rect origin = (fields & field::Rect) ? screen().output.geometry : platform::Rect{};
    return info_of(copy, fields, origin);
}

// Carries out every action but hiding. For a window hidden here the memo goes along, so that the
// service can undo the hiding. A refusal also ends the record of hiding, and the window then
// counts as an ordinary one.
bool ServiceDesktop::act(DesktopWindow window, Action action)
{
    const std::string* key = key_of(window);
    if (!key) return false;
    const std::string k = *key;
    const HideMemo memo = unhide_memo(k);
    if (!m_service.act(k, action, memo)) {
        forget_hidden(k);
        return false;
    }
    // Which window is active, and on top, the compositor may tell only after its answer.
    if (m_list) m_order_stale = true;
    // Every action shows a hidden window again, closing it included (it is gone then).
    if (!memo.empty()) forget_hidden(k);
    return true;
}

bool ServiceDesktop::post_syscommand(DesktopWindow window, platform::SysCommand command)
{
    switch (command) {
    case platform::SysCommand::Close: return act(window, Action::Close);
    case platform::SysCommand::Minimize: return act(window, Action::Minimize);
    case platform::SysCommand::Maximize: return act(window, Action::Maximize);
    case platform::SysCommand::Restore: return act(window, Action::Restore);
    }
    return false;
}

bool ServiceDesktop::show(DesktopWindow window, platform::ShowCommand command)
{
    switch (command) {
    case platform::ShowCommand::Hide: {
        const std::string* key = key_of(window);
        if (!key) return false;
        if (hidden(*key)) {
            // Already hidden: still there?
            if (listed(*key)) return true;
            forget_hidden(*key);
            return false;
        }
        HideMemo memo;
        if (!m_service.hide(*key, memo)) return false;
        // New entries go in front, which gives windows() its order of most recently hidden first.
        // The "-" stands in for an empty memo, since act would otherwise take the window as not
        // hidden and leave its entry here.
        m_hidden.insert(m_hidden.begin(), Hidden{*key, memo.empty() ? HideMemo("-") : memo});
        // Makes the next wait_change return at once instead of waiting for a notice.
        m_changed = true;
        return true;
    }
    case platform::ShowCommand::Normal: return act(window, Action::Normal);
    case platform::ShowCommand::Minimized:
    case platform::ShowCommand::MinNoActive: return act(window, Action::Minimize);
    case platform::ShowCommand::Maximized: return act(window, Action::Maximize);
    }
    return false;
}

bool ServiceDesktop::set_position(DesktopWindow window, const platform::Rect& rect)
{
    const std::string* key = key_of(window);
    if (!key) return false;
    const platform::Rect origin = screen().output.geometry;
    const std::string k = *key;
    return m_service.place(k, shifted(rect, origin.left, origin.top));
}

bool ServiceDesktop::set_title(DesktopWindow window, std::string_view title)
{
    const std::string* key = key_of(window);
    (void)title; // can(Retitle) says no, so nothing asks this
    return key && listed(*key);
}

bool ServiceDesktop::activate(DesktopWindow window) { return act(window, Action::Activate); }

// A window hidden here is not reported, even if the compositor still counts it as active.
DesktopWindow ServiceDesktop::active_window()
{
    const std::vector<ServiceWindow>* list = listed();
    if (!list) return 0;
    for (const ServiceWindow& w : *list)
        if ((w.states & state::Active) && !hidden(w.key)) return id_of(w.key);
    return 0;
}

ServiceDesktop::Screen ServiceDesktop::screen()
{
    Screen s;
    take_notices();
    if (!m_outputs) {
        std::vector<ServiceOutput> outputs;
        if (!m_service.outputs(outputs) || outputs.empty()) return s;
        m_outputs = std::move(outputs);
    }
    // A copy, because looking up the main window may take a notice that drops m_outputs.
    const std::vector<ServiceOutput> outputs = *m_outputs;
    s.known = true;
    // The first output serves when there is no main window or its centre lies on none of them.
    s.output = outputs.front();
    // The output that holds the centre of NewLark's main window.
    const ServiceWindow* main = nullptr;
    if (const std::string* key = key_of(m_main)) main = listed(*key);
    if (main) {
        // The centre decides for a window across two outputs: one from x = 1800 to 2200 has its
        // centre at 2000 and belongs to the output that starts at 1920.
        const int cx = (main->frame.left + main->frame.right) / 2, cy = (main->frame.top + main->frame.bottom) / 2;
        for (const ServiceOutput& o : outputs)
            if (contains(o.geometry, cx, cy)) {
                s.output = o;
                break;
            }
    }
    return s;
}

platform::ScreenMetrics ServiceDesktop::metrics()
{
    platform::ScreenMetrics m;
    const Screen s = screen();
    if (s.known) {
        m.width = s.output.geometry.width();
        m.height = s.output.geometry.height();
    }
    if (!m_frame) windows(field::Rect); // reading the windows sees their frames
    if (m_frame) {
        m.frame_x = std::max(m_frame->left, m_frame->right);
        m.frame_y = m_frame->bottom;
        // The upper edge holds border and title bar together: with 24 above and 4 below, the
        // border is 4 and the caption 20, and min_height becomes 20 + 8 + 1 = 29. An upper edge no
        // thicker than the lower is taken whole.
        m.caption = m_frame->top > m.frame_y ? m_frame->top - m.frame_y : m_frame->top;
    }
    m.min_width = 100;
    // Caption and frames above and below, and a client of one pixel at least, as on X11.
    m.min_height = m.caption + 2 * m.frame_y + 1;
    if (!m_bottom && s.known) {
        // The lower edge of the area maximized windows get, where a panel ends it early.
        const platform::Rect& g = s.output.geometry;
        int bottom = g.bottom;
        const platform::Rect& a = s.output.work_area;
        if (a.width() > 0 && a.height() > 0) bottom = std::min(bottom, a.bottom);
        // Counted from the top of the output: one from 1080 to 2160 whose work area ends at 2120
        // gives 1040. The value is kept until the main window changes, even if a panel moves.
        m_bottom = bottom - g.top;
    }
    m.arrangement_bottom = m_bottom ? *m_bottom : m.height;
    return m;
}

void ServiceDesktop::set_main_window(DesktopWindow window)
{
    // Setting the same window again keeps the recorded measures.
    if (window == m_main) return;
    m_main = window;
    m_bottom.reset(); // recorded again for the output that holds it
    m_frame.reset();
}

// Tries at once, since the window may be there already; otherwise the command waits for at most
// ShowWait.
void ServiceDesktop::apply_show_command(int pid, platform::ShowCommand command)
{
    if (pid <= 0) return;
    m_pending.push_back({pid, command, std::chrono::steady_clock::now() + ShowWait});
    apply_pending_shows();
}

void ServiceDesktop::apply_pending_shows()
{
    const auto now = std::chrono::steady_clock::now();
    // Expired commands go first, so a window that appears too late is left as it is.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [&](const PendingShow& p) { return p.deadline <= now; }),
                    m_pending.end());
    if (m_pending.empty()) return;
    const std::vector<ServiceWindow>* got = listed();
    if (!got) return;
    const std::vector<ServiceWindow> list = *got; // a show command below drops the cache
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // The program's first window: the one the compositor took on first.
        const ServiceWindow* first = nullptr;
        for (const ServiceWindow& w : list)
            if (w.pid == it->pid && (!first || w.order < first->order)) first = &w;
        if (!first) {
            ++it;
            continue;
        }
        // Normal needs no action, yet its entry is used up like the others. show must not change
        // m_pending, or the iterator would no longer hold.
        if (it->command != platform::ShowCommand::Normal) show(id_of(first->key), it->command);
        it = m_pending.erase(it);
    }
}

void ServiceDesktop::handle_events()
{
    const bool was = m_changed;
    // Cleared for the moment to see whether this call brings news. The earlier value is then
    // joined in again, so that wait_change still reports it.
    m_changed = false;
    take_notices();
    const bool news = m_changed;
    m_changed = was || news;
    if (news && !m_pending.empty()) apply_pending_shows();
}

// Returns at once when news is already waiting, else after a notice or the timeout; true means
// something changed.
bool ServiceDesktop::wait_change(int timeout_ms)
{
    // A show command's window can only come with a notice of change: no polling for it.
    bool news = m_changed;
    if (!news) {
        if (const unsigned changes = m_service.wait_change(timeout_ms)) {
            news = true;
            if (changes & change::Windows) drop_cache();
            else m_order_stale = true;
        }
    }
    if (news && !m_pending.empty()) apply_pending_shows();
    const auto now = std::chrono::steady_clock::now();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [&](const PendingShow& p) { return p.deadline <= now; }),
                    m_pending.end());
    // Comes last, so that changes made by the show commands just applied do not wake the next
    // call.
    m_changed = false;
    return news;
}

} // namespace host::compositor
