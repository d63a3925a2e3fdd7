#include "host/x11/x11_desktop.h"

#include "host/x11/x11_icccm_clients.h"
#include "host/x11/x11_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host::x11 {
namespace {

using platform::DesktopWindow;
namespace ws = platform::ws;
namespace field = platform::field;

constexpr std::uint32_t ListLongs = 65536;
constexpr std::uint32_t SourcePager = 2; // EWMH source indication: a pager, which WMs obey
constexpr std::uint32_t NetWmStateRemove = 0, NetWmStateAdd = 1;
constexpr std::uint32_t AllDesktops = 0xFFFFFFFF;

// Root events while the desktop is watched: property changes (client lists, the active
// window, the hidden list) and the creation, mapping and end of top-level windows.
const std::uint32_t RootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
// On other programs' windows only property changes: a window manager can take an unmapped
// window on again when another client selects its structure events (openbox does).
const std::uint32_t ClientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

xcb_get_property_cookie_t ask(Connection& x, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint32_t longs)
{
    return xcb_get_property(x.c(), 0, w, property, type, 0, longs);
}

std::uint32_t first_of(const std::vector<std::uint32_t>& v, std::uint32_t fallback) { return v.empty() ? fallback : v[0]; }

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Whether a _NET_WM_STATE holds either maximized state: such a window's frame is not the one
// the window manager draws around a normal window (openbox drops the borders of a maximized
// one), so it never stands for the frame metrics.
bool maximized_in(const Connection& x, const std::vector<std::uint32_t>& state)
{
    return contains(state, x.atom(NET_WM_STATE_MAXIMIZED_VERT)) || contains(state, x.atom(NET_WM_STATE_MAXIMIZED_HORZ));
}

// A 32-bit client message about WINDOW of TYPE, sent to DESTINATION with the event mask.
void send_client_message(xcb_connection_t* c, xcb_window_t destination, std::uint32_t mask, xcb_window_t window,
                         xcb_atom_t type, const std::uint32_t (&data)[5])
{
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    std::memcpy(ev.data.data32, data, sizeof data);
    xcb_send_event(c, 0, destination, mask, reinterpret_cast<const char*>(&ev));
}

} // namespace

X11Desktop::X11Desktop(Connection& connection) : m_conn(connection), m_hidden(connection), m_monitors(connection)
{
    m_listener = m_conn.listen([this](const xcb_generic_event_t* e) { on_event(e); });
}

X11Desktop::~X11Desktop() { m_conn.unlisten(m_listener); }

// --- Events ----------------------------------------------------------------------------------

void X11Desktop::start_watching()
{
    if (m_watching || m_conn.broken()) return;
    m_watching = true;
    m_conn.select_root(RootEvents);
    m_monitors.watch();
    xcb_flush(m_conn.c());
}

int X11Desktop::descriptor() const
{
    // An event loop watches it from now on, so what events keep true can be kept.
    const_cast<X11Desktop*>(this)->start_watching();
    return m_conn.broken() ? -1 : m_conn.descriptor();
}

void X11Desktop::on_event(const xcb_generic_event_t* event)
{
    Connection& x = m_conn;
    m_monitors.on_event(event);
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == x.root()) {
            if (e->atom == x.atom(NET_CLIENT_LIST) || e->atom == x.atom(NET_CLIENT_LIST_STACKING)) {
                ++m_changes;
                m_shows.note_new_windows();
            } else if (e->atom == x.atom(NET_ACTIVE_WINDOW) || e->atom == x.atom(BAYLARK_HIDDEN_WINDOWS)) {
                ++m_changes;
            }
        } else if (e->atom == x.atom(NET_WM_NAME) || e->atom == XCB_ATOM_WM_NAME) {
            m_titles.erase(e->window);
            ++m_changes;
        } else if (e->atom == x.atom(NET_WM_STATE)) {
            m_modal.erase(e->window);
            ++m_changes;
        } else if (e->atom == x.atom(WM_STATE)) {
            ++m_changes;
        } else if (e->atom == XCB_ATOM_WM_TRANSIENT_FOR) {
            m_modal.erase(e->window);
        }
        break;
    }
    case XCB_CREATE_NOTIFY:
    case XCB_REPARENT_NOTIFY: {
        // A window id can come back for a new window of another program: what was known
        // of the old one (the title, the events selected on it) no longer holds.
        const xcb_window_t w = (event->response_type & 0x7F) == XCB_CREATE_NOTIFY
                                   ? reinterpret_cast<const xcb_create_notify_event_t*>(event)->window
                                   : reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
        forget(w);
        ++m_changes;
        m_shows.note_new_windows();
        break;
    }
    case XCB_MAP_NOTIFY:
        ++m_changes;
        m_shows.note_new_windows();
        break;
    case XCB_UNMAP_NOTIFY: ++m_changes; break;
    case XCB_DESTROY_NOTIFY:
        forget(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        ++m_changes;
        break;
    default: break;
    }
}

void X11Desktop::handle_events()
{
    m_conn.handle_events();
    if (m_shows.pending()) m_shows.apply(*this);
}

bool X11Desktop::wait_change(int timeout_ms)
{
    if (m_conn.broken()) {
        m_shows.clear(); // no window will come
        return true;
    }
    if (!m_watching) {
        // Nothing was watched when the caller last looked: what it saw may have changed.
        start_watching();
        return true;
    }
    if (m_changes == m_seen) {
        m_conn.wait_events(m_shows.next_due(timeout_ms));
        if (m_shows.pending()) m_shows.apply(*this);
    } else {
        handle_events();
    }
    const bool changed = m_changes != m_seen;
    m_seen = m_changes;
    return changed;
}

bool X11Desktop::await(const std::function<bool()>& done, xcb_window_t window, std::initializer_list<Atom> properties,
                       Clock::time_point deadline)
{
    Connection& x = m_conn;
    bool noticed = false;
    const int id = x.listen([&](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return;
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if (p->window != window) return;
        for (Atom a : properties)
            if (p->atom == x.atom(a)) noticed = true;
    });
    bool ok = false;
    for (;;) {
        // A notice handled while done() reads counts for the next look.
        noticed = false;
        if (done()) {
            ok = true;
            break;
        }
        while (!noticed && !x.broken()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            x.wait_events(static_cast<int>(left));
        }
        if (!noticed) break;
    }
    x.unlisten(id);
    return ok;
}

// --- Listing and reading -------------------------------------------------------------------

std::vector<xcb_window_t> X11Desktop::client_list(Atom property, bool topmost_first)
{
    std::vector<std::uint32_t> ids = take_longs(m_conn, ask(m_conn, m_conn.root(), m_conn.atom(property), XCB_ATOM_WINDOW, ListLongs));
    if (topmost_first) std::reverse(ids.begin(), ids.end()); // the property lists bottom to top
    return {ids.begin(), ids.end()};
}

X11Desktop::Listing X11Desktop::listing()
{
    Connection& x = m_conn;
    // The stacking list, the client list in case there is no stacking list and the hidden
    // list, in one round trip.
    const auto asked_stacking = ask(x, x.root(), x.atom(NET_CLIENT_LIST_STACKING), XCB_ATOM_WINDOW, ListLongs);
    const auto asked_clients = ask(x, x.root(), x.atom(NET_CLIENT_LIST), XCB_ATOM_WINDOW, ListLongs);
    const auto asked_hidden = m_hidden.ask();
    std::vector<std::uint32_t> ids = take_longs(x, asked_stacking);
    std::vector<std::uint32_t> clients = take_longs(x, asked_clients);
    const std::vector<xcb_window_t> hidden = m_hidden.take(asked_hidden);
    // Every event the server sent before the lists came with them: once they are handled,
    // the kept titles are those of the moment the lists were read.
    if (m_watching) x.handle_events();
    Listing out;
    if (ids.empty()) ids = std::move(clients);
    std::reverse(ids.begin(), ids.end()); // the properties list bottom to top
    out.ids.assign(ids.begin(), ids.end());
    if (out.ids.empty() && !x.supported(NET_CLIENT_LIST)) out.ids = icccm_clients(x);
    out.hidden = out.ids.size();
    for (xcb_window_t h : hidden)
        if (std::find(out.ids.begin(), out.ids.end(), h) == out.ids.end()) out.ids.push_back(h);
    return out;
}

const std::string* X11Desktop::cached_title(xcb_window_t window) const
{
    auto it = m_titles.find(window);
    return it == m_titles.end() ? nullptr : &it->second;
}

void X11Desktop::forget(xcb_window_t window)
{
    m_watched.erase(window);
    m_titles.erase(window);
    m_modal.erase(window);
}

void X11Desktop::watch_properties(xcb_window_t window)
{
    if (m_watched.insert(window).second)
        xcb_change_window_attributes(m_conn.c(), window, XCB_CW_EVENT_MASK, &ClientEvents);
}

std::vector<X11Desktop::Read> X11Desktop::read(const std::vector<xcb_window_t>& ids, unsigned fields, std::size_t candidates,
                                               bool use_cache)
{
    Connection& x = m_conn;
    struct Asked {
        PropertyRequests properties;
        xcb_get_window_attributes_cookie_t attributes{};
        xcb_get_geometry_cookie_t geometry{};
        xcb_translate_coordinates_cookie_t origin{};
        bool cached_title = false;
    };
    const bool rect = fields & field::Rect, title = fields & field::Title;
    // A hidden window is checked by its mark and its map state; Style asks for both anyway.
    const bool attributes = fields & field::Style;
    // WM_NAME is asked for afterwards, of the windows without _NET_WM_NAME only: most windows
    // have it, and each request costs the server about as much as a round trip costs.
    const Properties base = properties_for(fields) & ~bit(Property::WmName);
    const Properties candidate = base | bit(Property::BaylarkHidden);
    // Every request goes out first, then the replies are taken: one round trip for all.
    std::vector<Asked> asked(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const xcb_window_t w = ids[k];
        Asked& a = asked[k];
        Properties which = k >= candidates ? candidate : base;
        // The state tells whether the frame read with the place is a normal window's.
        if (rect) which |= bit(Property::NetWmState);
        // Windows a Baylark program hid never use the kept title: nothing tells when they go.
        a.cached_title = use_cache && m_watching && k < candidates && title && cached_title(w);
        if (a.cached_title) which &= ~bit(Property::NetWmName);
        else if (m_watching && title && k < candidates) watch_properties(w); // before the read
        a.properties.ask(x, w, which);
        if (attributes || k >= candidates) a.attributes = xcb_get_window_attributes(x.c(), w);
        if (rect) {
            a.geometry = xcb_get_geometry(x.c(), w);
            a.origin = xcb_translate_coordinates(x.c(), w, x.root(), 0, 0);
        }
    }
    const Monitor mon = rect ? m_monitors.current(m_main) : Monitor{};
    std::vector<Read> reads(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        Asked& a = asked[k];
        Read& r = reads[k];
        r.info.id = ids[k];
        if (attributes || k >= candidates) {
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_get_window_attributes_reply_t> at(xcb_get_window_attributes_reply(x.c(), a.attributes, &error));
            if (error) r.facts.gone = true;
            std::free(error);
            r.mapped = at && at->map_state != XCB_MAP_STATE_UNMAPPED;
        }
        a.properties.take(x, r.facts);
        if (rect) {
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x.c(), a.geometry, nullptr));
            Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(x.c(), a.origin, nullptr));
            if (!g || !o) {
                r.facts.gone = true;
            } else {
                const Extents e = r.facts.extents.value_or(Extents{});
                if (!m_frame && (e.top > 0 || e.left > 0) && !maximized_in(x, r.facts.state)) m_frame = e;
                const int cx = o->dst_x - mon.x, cy = o->dst_y - mon.y;
                const int cw = g->width + 2 * g->border_width, ch = g->height + 2 * g->border_width;
                r.info.rect = platform::Rect{cx - e.left, cy - e.top, cx + cw + e.right, cy + ch + e.bottom};
            }
        }
    }
    if (title) {
        // The second step: WM_NAME of those without _NET_WM_NAME.
        for (std::size_t k = 0; k < ids.size(); ++k)
            if (!asked[k].cached_title && !reads[k].facts.net_name && !reads[k].facts.gone)
                asked[k].properties.ask(x, ids[k], bit(Property::WmName));
        for (std::size_t k = 0; k < ids.size(); ++k) asked[k].properties.take(x, reads[k].facts);
    }
    std::vector<Read> out;
    std::vector<xcb_window_t> stale; // entries of the hidden list that no longer count
    out.reserve(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        Read& r = reads[k];
        const xcb_window_t w = ids[k];
        r.hidden = r.facts.hidden_mark && !r.mapped;
        if (k >= candidates && !r.hidden) {
            stale.push_back(w); // destroyed, shown again, or never marked
            continue;
        }
        if (r.facts.gone) {
            forget(w);
            continue;
        }
        if (title) {
            if (asked[k].cached_title) {
                r.info.title = *cached_title(w);
            } else {
                r.info.title = r.facts.title();
                if (m_watching && k < candidates) m_titles[w] = r.info.title;
            }
        }
        r.info.class_name = r.facts.class_name;
        if (fields & field::Style) r.info.style = style_of(x, r.facts, r.mapped, r.hidden);
        if (fields & field::Owner) r.info.owner = r.facts.transient_for;
        r.info.pid = r.facts.pid;
        out.push_back(std::move(r));
    }
    m_hidden.drop(stale);
    if (fields & field::Style) {
        // A mapped modal dialog disables the window it belongs to.
        std::vector<std::uint32_t> modal_owners;
        for (const Read& r : out)
            if (r.facts.transient_for && r.mapped && r.facts.has_state(x.atom(NET_WM_STATE_MODAL)))
                modal_owners.push_back(r.facts.transient_for);
        for (Read& r : out)
            if (contains(modal_owners, r.info.id)) r.info.style |= ws::Disabled;
    }
    return out;
}

std::optional<X11Desktop::Read> X11Desktop::read_one(xcb_window_t window, unsigned fields)
{
    if (window == 0) return std::nullopt;
    // The window's own style and its hidden mark come with whatever else is asked.
    std::vector<Read> list = read({window}, fields | field::Style, 1);
    if (list.empty()) return std::nullopt;
    return std::move(list[0]);
}

std::vector<platform::WindowInfo> X11Desktop::windows(unsigned fields)
{
    settle_activation();
    handle_events();
    // The list is read first and the events that came before it handled, so kept titles hold.
    const Listing l = listing();
    std::vector<Read> list = read(l.ids, fields, l.hidden, true);
    std::vector<platform::WindowInfo> out;
    out.reserve(list.size());
    for (Read& r : list) out.push_back(std::move(r.info));
    return out;
}

platform::DesktopWindow X11Desktop::find(unsigned fields, const std::function<bool(const platform::WindowInfo&)>& match)
{
    constexpr std::size_t FirstStep = 16;
    settle_activation();
    handle_events();
    const Listing l = listing();
    for (std::size_t from = 0, step = FirstStep; from < l.ids.size(); from += step, step *= 4) {
        const std::size_t to = std::min(l.ids.size(), from + step);
        const std::vector<xcb_window_t> part(l.ids.begin() + static_cast<std::ptrdiff_t>(from),
                                             l.ids.begin() + static_cast<std::ptrdiff_t>(to));
        for (const Read& r : read(part, fields, l.hidden > from ? l.hidden - from : 0, true))
            if (match(r.info)) return r.info.id;
    }
    return 0;
}

bool X11Desktop::disabled(xcb_window_t window, const std::vector<xcb_window_t>& windows)
{
    Connection& x = m_conn;
    // The owner of every one first (kept ones need no asking), then the state of
    // those that belong to this window.
    struct Asked {
        xcb_window_t w;
        xcb_get_property_cookie_t transient;
    };
    std::vector<Asked> asked;
    bool found = false;
    for (xcb_window_t w : windows) {
        if (auto it = m_modal.find(w); it != m_modal.end()) {
            if (it->second.owner == window && it->second.modal) found = true;
            continue;
        }
        if (m_watching) watch_properties(w);
        asked.push_back({w, ask(x, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1)});
    }
    struct Owned {
        xcb_window_t w;
        xcb_get_property_cookie_t state;
    };
    std::vector<Owned> owned;
    for (const Asked& a : asked) {
        const std::uint32_t owner = first_of(take_longs(x, a.transient), 0);
        if (owner == window) owned.push_back({a.w, ask(x, a.w, x.atom(NET_WM_STATE), XCB_ATOM_ATOM, 64)});
        else if (m_watching) m_modal[a.w] = ModalOf{owner, false};
    }
    for (const Owned& o : owned) {
        const bool modal = contains(take_longs(x, o.state), x.atom(NET_WM_STATE_MODAL));
        if (modal) found = true;
        if (m_watching) m_modal[o.w] = ModalOf{window, modal};
    }
    return found;
}

std::optional<platform::WindowInfo> X11Desktop::window(DesktopWindow window, unsigned fields)
{
    if (window == 0) return std::nullopt;
    settle_activation();
    Connection& x = m_conn;
    const bool style = fields & field::Style;
    // The stacking list (for WS_DISABLED) is asked for together with the window's own fields.
    const auto asked_list = style ? ask(x, x.root(), x.atom(NET_CLIENT_LIST_STACKING), XCB_ATOM_WINDOW, ListLongs)
                                  : xcb_get_property_cookie_t{};
    // Single-window reads never use the kept title.
    std::vector<Read> list = read({static_cast<xcb_window_t>(window)}, fields, 1);
    std::vector<xcb_window_t> above;
    if (style) {
        // A window manager keeps a transient window above the one it belongs to: only the
        // windows above this one can disable it (all of them when it is not in the list).
        const std::vector<std::uint32_t> ids = take_longs(x, asked_list); // bottom to top
        auto at = std::find(ids.begin(), ids.end(), static_cast<std::uint32_t>(window));
        above.assign(at == ids.end() ? ids.begin() : at + 1, ids.end());
    }
    if (list.empty()) return std::nullopt;
    platform::WindowInfo info = std::move(list[0].info);
    if (style) {
        if (m_watching) x.handle_events(); // what is kept of each window holds as of the list
        if (disabled(window, above)) info.style |= ws::Disabled;
    }
    return info;
}

// --- Activation ------------------------------------------------------------------------------

bool X11Desktop::activation_done(xcb_window_t window, bool unfocusable)
{
    Connection& x = m_conn;
    const auto asked_active = ask(x, x.root(), x.atom(NET_ACTIVE_WINDOW), XCB_ATOM_WINDOW, 1);
    const auto asked_stacking =
        unfocusable ? ask(x, x.root(), x.atom(NET_CLIENT_LIST_STACKING), XCB_ATOM_WINDOW, ListLongs) : xcb_get_property_cookie_t{};
    const bool active = first_of(take_longs(x, asked_active), 0) == window;
    const std::vector<std::uint32_t> stack = unfocusable ? take_longs(x, asked_stacking) : std::vector<std::uint32_t>{};
    return active || (!stack.empty() && stack.back() == window);
}

void X11Desktop::settle_activation()
{
    if (m_activating.window == 0) return;
    const Activation a = std::exchange(m_activating, Activation{});
    if (Clock::now() >= a.deadline || m_conn.broken()) return;
    await([&] { return activation_done(a.window, a.unfocusable); }, m_conn.root(),
          {NET_ACTIVE_WINDOW, NET_CLIENT_LIST_STACKING}, a.deadline);
}

bool X11Desktop::activate(DesktopWindow window)
{
    if (window == 0) return false;
    Connection& x = m_conn;
    // The root window's property changes tell when the window manager has done it; selected
    // before anything is sent, so that no change goes unseen.
    x.select_root(XCB_EVENT_MASK_PROPERTY_CHANGE);
    // Everything the activation depends on is asked for at once, the server time included,
    // and the answers are taken afterwards: one round trip.
    x.ask_supported();
    x.request_time();
    const auto asked_exists = xcb_get_window_attributes(x.c(), window);
    const auto asked_mark = ask(x, window, x.atom(BAYLARK_HIDDEN), XCB_ATOM_CARDINAL, 1);
    const auto asked_desk = ask(x, window, x.atom(NET_WM_DESKTOP), XCB_ATOM_CARDINAL, 1);
    const auto asked_current = ask(x, x.root(), x.atom(NET_CURRENT_DESKTOP), XCB_ATOM_CARDINAL, 1);
    const auto asked_hints = ask(x, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9);
    const auto asked_protocols = ask(x, window, x.atom(WM_PROTOCOLS), XCB_ATOM_ATOM, 32);
    const auto asked_active = ask(x, x.root(), x.atom(NET_ACTIVE_WINDOW), XCB_ATOM_WINDOW, 1);
    const auto asked_focus = xcb_get_input_focus(x.c());
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> exists(xcb_get_window_attributes_reply(x.c(), asked_exists, &error));
    std::free(error);
    const bool marked = !take_longs(x, asked_mark).empty();
    const std::uint32_t desk = first_of(take_longs(x, asked_desk), AllDesktops);
    const std::uint32_t current = first_of(take_longs(x, asked_current), AllDesktops);
    const auto hints = take_longs(x, asked_hints);
    const auto protocols = take_longs(x, asked_protocols);
    const auto active = take_longs(x, asked_active);
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(x.c(), asked_focus, nullptr));
    const xcb_timestamp_t now = x.server_time();
    if (!exists) return false;
    if (marked && exists->map_state == XCB_MAP_STATE_UNMAPPED) unhide(window);
    // A window on another desktop: go there first, as a pager does.
    if (desk != AllDesktops && current != AllDesktops && desk != current)
        send_to_root(x.root(), NET_CURRENT_DESKTOP, desk, now);
    // ICCCM focus models: the input hint and WM_TAKE_FOCUS say whether it takes the focus.
    const bool input = hints.size() < 2 || !(hints[0] & 1) || hints[1] != 0;
    const bool take_focus = contains(protocols, x.atom(WM_TAKE_FOCUS));
    const bool unfocusable = !input && !take_focus;
    const xcb_window_t focused = focus && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT ? focus->focus : XCB_NONE;
    const xcb_window_t before = !active.empty() ? active[0] : focused;
    m_unfocusable_active = unfocusable ? window : 0;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    if (x.supported(NET_ACTIVE_WINDOW)) {
        send_to_root(window, NET_ACTIVE_WINDOW, SourcePager, now, before);
        // Some window managers leave a window that takes no focus where it is: raise it too.
        if (unfocusable) {
            if (x.supported(NET_RESTACK_WINDOW))
                send_to_root(window, NET_RESTACK_WINDOW, SourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE);
            else
                xcb_configure_window(x.c(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        // The next read sees it done: the window manager is given a moment to do it.
        m_activating = Activation{static_cast<xcb_window_t>(window), unfocusable, Clock::now() + ActivationWait};
    } else {
        // No window manager: raise it and give it the focus by its own focus model.
        xcb_configure_window(x.c(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        if (input) xcb_set_input_focus(x.c(), XCB_INPUT_FOCUS_POINTER_ROOT, window, now);
        if (take_focus) send_protocol(window, WM_TAKE_FOCUS, now);
    }
    xcb_flush(x.c());
    return true;
}

DesktopWindow X11Desktop::active_window()
{
    settle_activation();
    if (m_unfocusable_active != 0) {
        // It stays the active window as long as it stays on top; a window activated since
        // (by a click, by the window manager) was raised above it.
        const std::vector<xcb_window_t> stack = client_list(NET_CLIENT_LIST_STACKING, true);
        if (!stack.empty() && stack.front() == m_unfocusable_active) return m_unfocusable_active;
        m_unfocusable_active = 0;
    }
    return wm_active();
}

xcb_window_t X11Desktop::wm_active()
{
    Connection& x = m_conn;
    const auto asked_active = ask(x, x.root(), x.atom(NET_ACTIVE_WINDOW), XCB_ATOM_WINDOW, 1);
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(x.c(), asked_active, nullptr));
    if (r && r->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        return xcb_get_property_value_length(r.get()) >= 4 ? v[0] : 0;
    }
    return wm_focus();
}

xcb_window_t X11Desktop::wm_focus()
{
    // Without a window manager: the window holding the focus, if it is a top-level window.
    Connection& x = m_conn;
    Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(x.c(), xcb_get_input_focus(x.c()), nullptr));
    if (!f || f->focus == XCB_NONE || f->focus == XCB_INPUT_FOCUS_POINTER_ROOT || f->focus == x.root()) return 0;
    return f->focus;
}

// --- Actions -----------------------------------------------------------------------------------

void X11Desktop::send_protocol(xcb_window_t window, Atom protocol, std::uint32_t time)
{
    send_client_message(m_conn.c(), window, XCB_EVENT_MASK_NO_EVENT, window, m_conn.atom(WM_PROTOCOLS),
                        {m_conn.atom(protocol), time, 0, 0, 0});
}

void X11Desktop::send_to_root(xcb_window_t window, Atom type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2,
                              std::uint32_t d3, std::uint32_t d4)
{
    send_client_message(m_conn.c(), m_conn.root(),
                        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                        m_conn.atom(type), {d0, d1, d2, d3, d4});
}

void X11Desktop::set_maximized(xcb_window_t window, bool on)
{
    send_to_root(window, NET_WM_STATE, on ? NetWmStateAdd : NetWmStateRemove, m_conn.atom(NET_WM_STATE_MAXIMIZED_VERT),
                 m_conn.atom(NET_WM_STATE_MAXIMIZED_HORZ), SourcePager);
}

void X11Desktop::hide(xcb_window_t window, const Read& r)
{
    Connection& x = m_conn;
    // ICCCM withdrawal: unmap it. An iconic window is unmapped already, so the window
    // manager learns of it from a synthetic UnmapNotify; a mapped one gets none, since a
    // second unmap notice makes some window managers take the window on again.
    xcb_unmap_window(x.c(), window);
    if (r.info.style & ws::Minimize) {
        xcb_unmap_notify_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_UNMAP_NOTIFY;
        ev.event = x.root();
        ev.window = window;
        xcb_send_event(x.c(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    }
    if (!r.hidden) m_hidden.add(window);
    ++m_changes;
}

void X11Desktop::unhide(xcb_window_t window)
{
    m_hidden.remove(window);
    xcb_map_window(m_conn.c(), window);
}

void X11Desktop::iconify(xcb_window_t window, const Read& r)
{
    if (r.hidden) unhide(window);
    send_to_root(window, WM_CHANGE_STATE, wm_state::Iconic);
}

void X11Desktop::deiconify(xcb_window_t window, const Read& r)
{
    // ICCCM: mapping an iconic window makes it normal again.
    if (r.hidden) unhide(window);
    else xcb_map_window(m_conn.c(), window);
}

bool X11Desktop::post_syscommand(DesktopWindow window, platform::SysCommand command)
{
    Connection& x = m_conn;
    const bool close = command == platform::SysCommand::Close;
    if (close) {
        x.ask_supported();
        x.request_time();
    }
    const auto asked_protocols = close ? ask(x, window, x.atom(WM_PROTOCOLS), XCB_ATOM_ATOM, 32) : xcb_get_property_cookie_t{};
    const std::optional<Read> r = read_one(window, 0);
    const std::vector<std::uint32_t> protocols = close ? take_longs(x, asked_protocols) : std::vector<std::uint32_t>{};
    if (!r) return false;
    const std::uint32_t style = r->info.style;
    switch (command) {
    case platform::SysCommand::Close:
        if (x.supported(NET_CLOSE_WINDOW)) {
            send_to_root(window, NET_CLOSE_WINDOW, x.server_time(), SourcePager);
        } else if (contains(protocols, x.atom(WM_DELETE_WINDOW))) {
            // No window manager to ask: the window's own delete protocol, when it has one.
            send_protocol(window, WM_DELETE_WINDOW, x.server_time());
        }
        break;
    case platform::SysCommand::Minimize: iconify(window, *r); break;
    case platform::SysCommand::Maximize:
        if (style & ws::Minimize || r->hidden) deiconify(window, *r);
        set_maximized(window, true);
        activate(window);
        break;
    case platform::SysCommand::Restore:
        if (style & ws::Minimize || r->hidden) deiconify(window, *r);
        else if (style & ws::Maximize) set_maximized(window, false);
        activate(window);
        break;
    }
    xcb_flush(x.c());
    return true;
}

bool X11Desktop::show(DesktopWindow window, platform::ShowCommand command)
{
    const std::optional<Read> r = read_one(window, 0);
    if (!r) return false;
    const std::uint32_t style = r->info.style;
    switch (command) {
    case platform::ShowCommand::Hide: hide(window, *r); break;
    case platform::ShowCommand::Normal:
        if (style & ws::Minimize || r->hidden) deiconify(window, *r);
        // Restored as the platform restores, before the call returns: what comes next (an
        // arrangement reading the frame metrics and placing it) sees a normal window.
        if (style & ws::Maximize) restore_for_placing(window, frame_of(window));
        activate(window);
        break;
    case platform::ShowCommand::Minimized:
    case platform::ShowCommand::MinNoActive: iconify(window, *r); break;
    case platform::ShowCommand::Maximized:
        if (style & ws::Minimize || r->hidden) deiconify(window, *r);
        set_maximized(window, true);
        activate(window);
        break;
    }
    xcb_flush(m_conn.c());
    return true;
}

std::optional<Extents> X11Desktop::restore_for_placing(xcb_window_t window, const Extents& maximized)
{
    Connection& x = m_conn;
    // Its property changes tell when the window manager has restored it; selected first.
    watch_properties(window);
    set_maximized(window, false);
    std::optional<Extents> frame;
    auto read_frame = [&] {
        const auto asked_state = ask(x, window, x.atom(NET_WM_STATE), XCB_ATOM_ATOM, 64);
        const auto asked_extents = ask(x, window, x.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4);
        const std::vector<std::uint32_t> state = take_longs(x, asked_state);
        const std::vector<std::uint32_t> e = take_longs(x, asked_extents);
        if (e.size() == 4) frame = Extents{int(e[0]), int(e[1]), int(e[2]), int(e[3])};
        return !contains(state, x.atom(NET_WM_STATE_MAXIMIZED_VERT)) && !contains(state, x.atom(NET_WM_STATE_MAXIMIZED_HORZ));
    };
    if (!await(read_frame, window, {NET_WM_STATE}, Clock::now() + RestoreWait)) return std::nullopt;
    // The state can change before the frame does (openbox): a frame still the maximized one
    // is given a moment to change, which a window manager that keeps its frame never uses.
    const auto same = [&] {
        return frame && frame->left == maximized.left && frame->right == maximized.right && frame->top == maximized.top &&
               frame->bottom == maximized.bottom;
    };
    if (same()) await([&] { return read_frame() && !same(); }, window, {NET_FRAME_EXTENTS}, Clock::now() + FrameSettle);
    return frame;
}

Extents X11Desktop::frame_of(xcb_window_t window)
{
    const std::vector<std::uint32_t> e = take_longs(m_conn, ask(m_conn, window, m_conn.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4));
    return e.size() == 4 ? Extents{int(e[0]), int(e[1]), int(e[2]), int(e[3])} : Extents{};
}

bool X11Desktop::set_position(DesktopWindow window, const platform::Rect& rect)
{
    if (window == 0) return false;
    Connection& x = m_conn;
    // The frame, the monitor and the support list are asked for with the style: one round trip.
    x.ask_supported();
    const auto asked_extents = ask(x, window, x.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4);
    const Monitors::Asked asked_monitor = m_monitors.ask(m_main);
    const std::optional<Read> r = read_one(window, 0);
    const std::vector<std::uint32_t> extent_longs = take_longs(x, asked_extents);
    const Monitor mon = m_monitors.take(asked_monitor);
    if (!r) return false;
    Extents e;
    if (extent_longs.size() == 4) e = Extents{int(extent_longs[0]), int(extent_longs[1]), int(extent_longs[2]), int(extent_longs[3])};
    // A maximized window would keep its place: it is restored first, and its frame read as a
    // normal window has it (a maximized one has a smaller frame).
    if (r->info.style & ws::Maximize)
        if (const std::optional<Extents> restored = restore_for_placing(window, e)) e = *restored;
    const int left = rect.left + mon.x, top = rect.top + mon.y;
    const int width = std::max(1, rect.width() - e.left - e.right);
    const int height = std::max(1, rect.height() - e.top - e.bottom);
    if (x.supported(NET_MOVERESIZE_WINDOW)) {
        // North-west gravity: x and y are the outer frame's corner, width and height the client's.
        constexpr std::uint32_t NorthWest = 1, AllFour = 0xF << 8;
        send_to_root(window, NET_MOVERESIZE_WINDOW, NorthWest | AllFour | (SourcePager << 12),
                     static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(width),
                     static_cast<std::uint32_t>(height));
    } else {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        xcb_configure_window(x.c(), window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }
    xcb_flush(x.c());
    return true;
}

bool X11Desktop::set_title(DesktopWindow window, std::string_view title)
{
    if (window == 0) return false;
    Connection& x = m_conn;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> exists(
        xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), window), &error));
    std::free(error);
    if (!exists) return false;
    // _NET_WM_NAME takes the bytes as they are; WM_NAME is Latin-1 when every character
    // fits, else the same UTF-8 bytes.
    xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, x.atom(NET_WM_NAME), x.atom(UTF8_STRING), 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    std::string latin1;
    if (latin1_from_utf8(title, latin1))
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(latin1.size()), latin1.data());
    else
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, x.atom(UTF8_STRING), 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
    xcb_flush(x.c());
    return true;
}

// --- The screen --------------------------------------------------------------------------------

platform::ScreenMetrics X11Desktop::metrics()
{
    constexpr std::size_t FrameLookups = 16; // managed windows asked for their frame at once
    Connection& x = m_conn;
    platform::ScreenMetrics m;
    if (x.broken()) return m;
    const bool want_frame = !m_frame, want_bottom = !m_bottom;
    // Everything in one round trip; the frames of other windows in a second one if needed.
    const Monitors::Asked asked_monitor = m_monitors.ask(m_main);
    const auto asked_clients =
        want_frame ? ask(x, x.root(), x.atom(NET_CLIENT_LIST), XCB_ATOM_WINDOW, ListLongs) : xcb_get_property_cookie_t{};
    const auto asked_main_frame = want_frame && m_main ? ask(x, m_main, x.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4)
                                                       : xcb_get_property_cookie_t{};
    const auto asked_main_state = want_frame && m_main ? ask(x, m_main, x.atom(NET_WM_STATE), XCB_ATOM_ATOM, 64)
                                                       : xcb_get_property_cookie_t{};
    const auto asked_desk =
        want_bottom ? ask(x, x.root(), x.atom(NET_CURRENT_DESKTOP), XCB_ATOM_CARDINAL, 1) : xcb_get_property_cookie_t{};
    // _NET_WORKAREA holds x, y, width, height for each desktop; the current one counts.
    const auto asked_area =
        want_bottom ? ask(x, x.root(), x.atom(NET_WORKAREA), XCB_ATOM_CARDINAL, 4 * 64) : xcb_get_property_cookie_t{};
    const Monitor mon = m_monitors.take(asked_monitor);
    if (want_frame) {
        auto framed = [](const std::vector<std::uint32_t>& e) { return e.size() == 4 && (e[0] > 0 || e[2] > 0); };
        const std::vector<std::uint32_t> clients = take_longs(x, asked_clients);
        std::vector<std::uint32_t> e = m_main ? take_longs(x, asked_main_frame) : std::vector<std::uint32_t>{};
        if (m_main && maximized_in(x, take_longs(x, asked_main_state))) e.clear();
        if (!framed(e)) {
            // The frame of any managed window that is not maximized, as the window manager
            // draws it.
            std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
            for (std::size_t k = 0; k < clients.size() && k < FrameLookups; ++k)
                asked.emplace_back(ask(x, clients[k], x.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4),
                                   ask(x, clients[k], x.atom(NET_WM_STATE), XCB_ATOM_ATOM, 64));
            for (const auto& [extents, state] : asked) {
                std::vector<std::uint32_t> got = take_longs(x, extents);
                if (maximized_in(x, take_longs(x, state))) continue;
                if (!framed(e) && framed(got)) e = std::move(got);
            }
        }
        if (framed(e)) m_frame = Extents{int(e[0]), int(e[1]), int(e[2]), int(e[3])};
    }
    if (want_bottom) {
        const std::uint32_t desk = std::min<std::uint32_t>(first_of(take_longs(x, asked_desk), 0), 63);
        const std::vector<std::uint32_t> area = take_longs(x, asked_area);
        int bottom = mon.y + mon.height;
        const std::size_t at = area.size() >= 4 * (desk + 1) ? 4 * desk : 0;
        if (area.size() >= at + 4) bottom = std::min(bottom, static_cast<int>(area[at + 1] + area[at + 3]));
        m_bottom = bottom - mon.y;
    }
    m.width = mon.width;
    m.height = mon.height;
    if (m_frame) {
        m.frame_x = std::max(m_frame->left, m_frame->right);
        m.frame_y = m_frame->bottom;
        m.caption = m_frame->top > m.frame_y ? m_frame->top - m.frame_y : m_frame->top;
    }
    m.min_width = 100;
    // Caption and frames above and below, and a client of one pixel at least.
    m.min_height = m.caption + 2 * m.frame_y + 1;
    m.arrangement_bottom = *m_bottom;
    return m;
}

void X11Desktop::set_main_window(DesktopWindow window)
{
    if (window == m_main) return;
    m_main = window;
    m_bottom.reset(); // recorded again for the monitor that holds it
    m_frame.reset();
}

// --- Show commands -------------------------------------------------------------------------------

void X11Desktop::apply_show_command(int pid, platform::ShowCommand command)
{
    if (pid <= 0) return;
    start_watching(); // new windows are told by events
    m_shows.add(pid, command);
    m_shows.apply(*this);
}

std::vector<platform::WindowInfo> X11Desktop::mapped_in_order()
{
    // In mapping order, so that a program's first window comes first.
    std::vector<xcb_window_t> ids = client_list(NET_CLIENT_LIST, false);
    if (ids.empty()) {
        Listing l = listing();
        ids.assign(l.ids.begin(), l.ids.begin() + static_cast<std::ptrdiff_t>(l.hidden));
        std::reverse(ids.begin(), ids.end());
    }
    std::vector<Read> list = read(ids, field::Pid, ids.size());
    std::vector<platform::WindowInfo> out;
    for (Read& r : list) out.push_back(std::move(r.info));
    return out;
}

std::optional<bool> X11Desktop::viewable(xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_conn.c(), xcb_get_window_attributes(m_conn.c(), window), nullptr));
    if (!a) return std::nullopt;
    return a->map_state == XCB_MAP_STATE_VIEWABLE;
}

void X11Desktop::apply(xcb_window_t window, platform::ShowCommand command) { show(window, command); }

} // namespace host::x11
