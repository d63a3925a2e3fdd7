#include "host/x11/x11_desktop.h"

#include "host/x11/x11_text.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstring>

namespace host::x11 {
namespace {

using platform::DesktopWindow;
namespace ws = platform::ws;
namespace field = platform::field;

constexpr std::uint32_t TitleLongs = 4096; // 16 KiB of title bytes is read
constexpr std::uint32_t ListLongs = 65536;
constexpr std::uint32_t SourcePager = 2; // EWMH source indication: a pager, which WMs obey
constexpr std::uint32_t WmStateIconic = 3;
constexpr std::uint32_t NetWmStateRemove = 0, NetWmStateAdd = 1;
constexpr std::uint32_t SizeHintMin = 16, SizeHintMax = 32;
constexpr std::uint32_t AllDesktops = 0xFFFFFFFF;

// StructureNotify on root: the server sends a ConfigureNotify of root on every change of the
// screen or of its monitors, which tells the cached monitor layout is stale.
const std::uint32_t RootEvents =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Only property changes: a window manager can take an unmapped window on again when another
// client selects its structure events (openbox does), and the client list tells of ends anyway.
const std::uint32_t ClientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

xcb_get_property_cookie_t ask(Connection& x, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint32_t longs)
{
    return xcb_get_property(x.c(), 0, w, property, type, 0, longs);
}

// A property reply, or nothing; gone is set when the window no longer exists.
Reply<xcb_get_property_reply_t> take(Connection& x, xcb_get_property_cookie_t cookie, bool& gone)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(x.c(), cookie, &error));
    if (error) {
        if (error->error_code == XCB_WINDOW) gone = true;
        std::free(error);
        return nullptr;
    }
    if (r && r->type == XCB_ATOM_NONE) return nullptr;
    return r;
}

std::string_view bytes_of(const Reply<xcb_get_property_reply_t>& r)
{
    if (!r || r->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(r.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(r.get()))};
}

std::vector<std::uint32_t> longs_of(const Reply<xcb_get_property_reply_t>& r)
{
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

} // namespace

X11Desktop::X11Desktop(Connection& connection) : m_conn(connection)
{
    xcb_change_window_attributes(m_conn.c(), m_conn.root(), XCB_CW_EVENT_MASK, &RootEvents);
    if (const xcb_query_extension_reply_t* randr = xcb_get_extension_data(m_conn.c(), &xcb_randr_id);
        randr && randr->present) {
        m_randr_events = randr->first_event;
        xcb_randr_select_input(m_conn.c(), m_conn.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    xcb_flush(m_conn.c());
    m_listener = m_conn.listen([this](const xcb_generic_event_t* e) { on_event(e); });
}

X11Desktop::~X11Desktop() { m_conn.unlisten(m_listener); }

std::vector<xcb_window_t> X11Desktop::window_list(Atom property, bool topmost_first)
{
    bool gone = false;
    auto r = take(m_conn, ask(m_conn, m_conn.root(), m_conn.atom(property), XCB_ATOM_WINDOW, ListLongs), gone);
    if (!r) return {};
    std::vector<std::uint32_t> ids = longs_of(r);
    if (topmost_first) std::reverse(ids.begin(), ids.end()); // the property lists bottom to top
    return {ids.begin(), ids.end()};
}

std::vector<xcb_window_t> X11Desktop::stacking()
{
    std::vector<xcb_window_t> ids = window_list(NET_CLIENT_LIST_STACKING, true);
    if (ids.empty()) ids = window_list(NET_CLIENT_LIST, true);
    // Every event the server sent before the list came with it: once they are handled, the
    // cached titles are those of the moment the list was read.
    m_conn.handle_events();
    if (ids.empty()) {
        // No window manager lists its clients: the mapped children of the root window.
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_conn.c(), xcb_query_tree(m_conn.c(), m_conn.root()), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            const int n = xcb_query_tree_children_length(tree.get());
            std::vector<xcb_get_window_attributes_cookie_t> cookies;
            for (int k = 0; k < n; ++k) cookies.push_back(xcb_get_window_attributes(m_conn.c(), children[k]));
            for (int k = n; k-- > 0;) {
                Reply<xcb_get_window_attributes_reply_t> a(
                    xcb_get_window_attributes_reply(m_conn.c(), cookies[static_cast<std::size_t>(k)], nullptr));
                if (a && !a->override_redirect && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT &&
                    a->map_state != XCB_MAP_STATE_UNMAPPED)
                    ids.push_back(children[k]);
            }
            // those collected from the back came last-first already
        }
    }
    for (xcb_window_t h : m_hidden)
        if (std::find(ids.begin(), ids.end(), h) == ids.end()) ids.push_back(h);
    return ids;
}

bool X11Desktop::is_hidden(xcb_window_t window) const
{
    return std::find(m_hidden.begin(), m_hidden.end(), window) != m_hidden.end();
}

void X11Desktop::unhide(xcb_window_t window)
{
    auto it = std::find(m_hidden.begin(), m_hidden.end(), window);
    if (it == m_hidden.end()) return;
    m_hidden.erase(it);
    xcb_map_window(m_conn.c(), window);
}

const std::string* X11Desktop::cached_title(xcb_window_t window) const
{
    // A window this program hid is read again each time: when it goes, nothing else tells.
    if (is_hidden(window)) return nullptr;
    auto it = m_titles.find(window);
    return it == m_titles.end() ? nullptr : &it->second;
}

void X11Desktop::forget(xcb_window_t window)
{
    m_watched.erase(window);
    m_titles.erase(window);
    m_modal.erase(window);
}

void X11Desktop::watch(xcb_window_t window)
{
    if (m_watched.insert(window).second)
        xcb_change_window_attributes(m_conn.c(), window, XCB_CW_EVENT_MASK, &ClientEvents);
}

std::vector<platform::WindowInfo> X11Desktop::read(const std::vector<xcb_window_t>& ids, unsigned fields, bool use_cache)
{
    Connection& x = m_conn;
    struct Asked {
        xcb_get_property_cookie_t net_name, name, klass, state, hints, transient, type, wm_state, extents, pid;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    const bool style = fields & field::Style, rect = fields & field::Rect;
    const bool transient = style || (fields & field::Owner);
    // Every request goes out first, then the replies are taken: one round trip for all.
    std::vector<Asked> asked(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const xcb_window_t w = ids[k];
        Asked& a = asked[k];
        if (style) a.attributes = xcb_get_window_attributes(x.c(), w);
        if ((fields & field::Title) && !(use_cache && cached_title(w))) {
            // Watched before it is read, so that no change after the read goes unnoticed.
            watch(w);
            a.net_name = ask(x, w, x.atom(NET_WM_NAME), x.atom(UTF8_STRING), TitleLongs);
            a.name = ask(x, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, TitleLongs);
        }
        if (fields & field::Class) a.klass = ask(x, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        if (style) {
            a.state = ask(x, w, x.atom(NET_WM_STATE), XCB_ATOM_ATOM, 64);
            a.hints = ask(x, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
            a.type = ask(x, w, x.atom(NET_WM_WINDOW_TYPE), XCB_ATOM_ATOM, 16);
            a.wm_state = ask(x, w, x.atom(WM_STATE), x.atom(WM_STATE), 2);
        }
        if (transient) a.transient = ask(x, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        if (rect) {
            a.geometry = xcb_get_geometry(x.c(), w);
            a.origin = xcb_translate_coordinates(x.c(), w, x.root(), 0, 0);
            a.extents = ask(x, w, x.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4);
        }
        if (fields & field::Pid) a.pid = ask(x, w, x.atom(NET_WM_PID), XCB_ATOM_CARDINAL, 1);
    }
    const Monitor mon = rect ? monitor() : Monitor{};
    std::vector<platform::WindowInfo> out;
    std::vector<std::uint32_t> modal_owners; // windows a mapped modal dialog belongs to
    out.reserve(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const xcb_window_t w = ids[k];
        Asked& a = asked[k];
        bool gone = false;
        platform::WindowInfo info;
        info.id = w;
        // A window that is gone answers every request with an error (BadWindow).
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            style ? xcb_get_window_attributes_reply(x.c(), a.attributes, &error) : nullptr);
        if (error) {
            gone = true;
            std::free(error);
        }
        bool title_read = false;
        if (fields & field::Title) {
            if (const std::string* cached = use_cache ? cached_title(w) : nullptr) {
                info.title = *cached;
            } else {
                auto net = take(x, a.net_name, gone);
                auto name = take(x, a.name, gone);
                if (net) info.title = utf8_from_utf8(bytes_of(net));
                else if (name && name->type == x.atom(UTF8_STRING)) info.title = utf8_from_utf8(bytes_of(name));
                else if (name && name->type == x.atom(COMPOUND_TEXT)) info.title = utf8_from_compound_text(bytes_of(name));
                else if (name) info.title = utf8_from_latin1(bytes_of(name));
                title_read = true;
            }
        }
        if (fields & field::Class) {
            const std::string_view both = bytes_of(take(x, a.klass, gone));
            const std::size_t nul = both.find('\0');
            if (nul != std::string_view::npos) {
                std::string_view klass = both.substr(nul + 1);
                info.class_name = std::string(klass.substr(0, klass.find('\0')));
            }
        }
        DesktopWindow owner = 0;
        if (transient) {
            const std::vector<std::uint32_t> t = longs_of(take(x, a.transient, gone));
            if (!t.empty() && t[0] != x.root()) owner = t[0];
            if (fields & field::Owner) info.owner = owner;
        }
        if (style) {
            const std::vector<std::uint32_t> state = longs_of(take(x, a.state, gone));
            const std::vector<std::uint32_t> hints = longs_of(take(x, a.hints, gone));
            const std::vector<std::uint32_t> types = longs_of(take(x, a.type, gone));
            const std::vector<std::uint32_t> wm_state = longs_of(take(x, a.wm_state, gone));
            const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
            const bool iconic = !is_hidden(w) && ((!wm_state.empty() && wm_state[0] == WmStateIconic) ||
                                                  contains(state, x.atom(NET_WM_STATE_HIDDEN)));
            if (mapped || iconic) info.style |= ws::Visible;
            if (iconic) info.style |= ws::Minimize;
            if (contains(state, x.atom(NET_WM_STATE_MAXIMIZED_VERT)) && contains(state, x.atom(NET_WM_STATE_MAXIMIZED_HORZ)))
                info.style |= ws::Maximize;
            // A window whose minimum and maximum sizes agree has no sizing border.
            const bool fixed = hints.size() >= 9 && (hints[0] & SizeHintMin) && (hints[0] & SizeHintMax) &&
                               hints[5] == hints[7] && hints[6] == hints[8];
            if (!fixed) info.style |= ws::ThickFrame;
            // The first window type this system knows decides; a transient window without
            // one is a dialog. Everything but a normal window is a pop-up.
            bool normal = owner == 0;
            for (std::uint32_t t : types) {
                if (t == x.atom(NET_WM_WINDOW_TYPE_NORMAL)) {
                    normal = true;
                    break;
                }
                if (t == x.atom(NET_WM_WINDOW_TYPE_DIALOG) || t == x.atom(NET_WM_WINDOW_TYPE_UTILITY) ||
                    t == x.atom(NET_WM_WINDOW_TYPE_TOOLBAR) || t == x.atom(NET_WM_WINDOW_TYPE_MENU) ||
                    t == x.atom(NET_WM_WINDOW_TYPE_SPLASH) || t == x.atom(NET_WM_WINDOW_TYPE_DOCK) ||
                    t == x.atom(NET_WM_WINDOW_TYPE_DESKTOP) || t == x.atom(NET_WM_WINDOW_TYPE_NOTIFICATION)) {
                    normal = false;
                    break;
                }
            }
            if (!normal) info.style |= ws::Popup;
            if (owner != 0 && mapped && contains(state, x.atom(NET_WM_STATE_MODAL))) modal_owners.push_back(owner);
        }
        if (rect) {
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x.c(), a.geometry, nullptr));
            Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(x.c(), a.origin, nullptr));
            const std::vector<std::uint32_t> e = longs_of(take(x, a.extents, gone));
            if (!g || !o) gone = true;
            else {
                Extents ext;
                if (e.size() == 4) {
                    ext = Extents{int(e[0]), int(e[1]), int(e[2]), int(e[3])};
                    if (!m_frame && (ext.top > 0 || ext.left > 0)) m_frame = ext;
                }
                const int cx = o->dst_x - mon.x, cy = o->dst_y - mon.y;
                const int cw = g->width + 2 * g->border_width, ch = g->height + 2 * g->border_width;
                info.rect = platform::Rect{cx - ext.left, cy - ext.top, cx + cw + ext.right, cy + ch + ext.bottom};
            }
        }
        if (fields & field::Pid) {
            const std::vector<std::uint32_t> p = longs_of(take(x, a.pid, gone));
            if (!p.empty()) info.pid = static_cast<int>(p[0]);
        }
        if (gone) {
            // Gone in the middle of the search: not found, and no longer ours to show.
            m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), w), m_hidden.end());
            forget(w);
            continue;
        }
        if (title_read) m_titles[w] = info.title;
        out.push_back(std::move(info));
    }
    for (platform::WindowInfo& info : out)
        if (contains(modal_owners, info.id)) info.style |= ws::Disabled;
    return out;
}

std::vector<platform::WindowInfo> X11Desktop::windows(unsigned fields)
{
    handle_events();
    // The list is read first and the events that came before it handled, so cached titles hold.
    return read(stacking(), fields, true);
}

std::optional<platform::WindowInfo> X11Desktop::window(DesktopWindow window, unsigned fields)
{
    if (window == 0) return std::nullopt;
    Connection& x = m_conn;
    // The managed windows (for WS_DISABLED) are asked for together with the window's own fields.
    const bool style = fields & field::Style;
    const xcb_get_property_cookie_t asked_list =
        style ? ask(x, x.root(), x.atom(NET_CLIENT_LIST), XCB_ATOM_WINDOW, ListLongs) : xcb_get_property_cookie_t{};
    std::vector<platform::WindowInfo> list = read({static_cast<xcb_window_t>(window)}, fields);
    std::vector<xcb_window_t> ids;
    if (style) {
        bool gone = false;
        const std::vector<std::uint32_t> longs = longs_of(take(x, asked_list, gone));
        ids.assign(longs.begin(), longs.end());
    }
    if (list.empty()) return std::nullopt;
    platform::WindowInfo info = std::move(list[0]);
    if (style) {
        // Disabled: a modal dialog of the managed windows belongs to it. The events that came
        // before the list are handled, so what is cached of each window holds; the others are
        // watched and read.
        x.handle_events();
        struct Asked {
            xcb_window_t w;
            xcb_get_property_cookie_t transient, state;
        };
        std::vector<Asked> asked;
        for (xcb_window_t w : ids) {
            if (auto it = m_modal.find(w); it != m_modal.end() && !is_hidden(w)) {
                if (it->second.owner == window && it->second.modal) info.style |= ws::Disabled;
                continue;
            }
            watch(w);
            asked.push_back({w, ask(x, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1),
                             ask(x, w, x.atom(NET_WM_STATE), XCB_ATOM_ATOM, 64)});
        }
        for (const Asked& a : asked) {
            bool gone = false;
            const auto t = longs_of(take(x, a.transient, gone));
            const auto s = longs_of(take(x, a.state, gone));
            const ModalOf m{t.empty() ? 0 : t[0], contains(s, x.atom(NET_WM_STATE_MODAL))};
            if (m.owner == window && m.modal) info.style |= ws::Disabled;
            if (!gone) m_modal[a.w] = m;
        }
    }
    return info;
}

std::optional<platform::WindowInfo> X11Desktop::own_style(xcb_window_t window)
{
    if (window == 0) return std::nullopt;
    std::vector<platform::WindowInfo> list = read({window}, field::Style);
    if (list.empty()) return std::nullopt;
    return std::move(list[0]);
}

bool X11Desktop::exists(xcb_window_t window)
{
    if (window == 0) return false;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_conn.c(), xcb_get_window_attributes(m_conn.c(), window), &error));
    std::free(error);
    return a != nullptr;
}

std::uint32_t X11Desktop::cardinal(xcb_window_t window, Atom property, std::uint32_t fallback)
{
    bool gone = false;
    const std::vector<std::uint32_t> v = longs_of(take(m_conn, ask(m_conn, window, m_conn.atom(property), XCB_ATOM_CARDINAL, 1), gone));
    return v.empty() ? fallback : v[0];
}

namespace {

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

void X11Desktop::iconify(xcb_window_t window)
{
    unhide(window);
    send_to_root(window, WM_CHANGE_STATE, WmStateIconic);
}

void X11Desktop::deiconify(xcb_window_t window)
{
    // ICCCM: mapping an iconic window makes it normal again.
    if (is_hidden(window)) unhide(window);
    else xcb_map_window(m_conn.c(), window);
}

bool X11Desktop::post_syscommand(DesktopWindow window, platform::SysCommand command)
{
    const auto info = own_style(window);
    if (!info) return false;
    Connection& x = m_conn;
    switch (command) {
    case platform::SysCommand::Close:
        if (x.supported(NET_CLOSE_WINDOW)) {
            send_to_root(window, NET_CLOSE_WINDOW, x.server_time(), SourcePager);
        } else {
            // No window manager to ask: the window's own delete protocol, when it has one.
            bool gone = false;
            const auto protocols = longs_of(take(x, ask(x, window, x.atom(WM_PROTOCOLS), XCB_ATOM_ATOM, 32), gone));
            if (contains(protocols, x.atom(WM_DELETE_WINDOW))) {
                send_protocol(window, WM_DELETE_WINDOW, x.server_time());
            }
        }
        break;
    case platform::SysCommand::Minimize: iconify(window); break;
    case platform::SysCommand::Maximize:
        if (info->style & ws::Minimize || is_hidden(window)) deiconify(window);
        set_maximized(window, true);
        activate(window);
        break;
    case platform::SysCommand::Restore:
        if (info->style & ws::Minimize || is_hidden(window)) deiconify(window);
        else if (info->style & ws::Maximize) set_maximized(window, false);
        activate(window);
        break;
    }
    xcb_flush(x.c());
    return true;
}

bool X11Desktop::show(DesktopWindow window, platform::ShowCommand command)
{
    const auto info = own_style(window);
    if (!info) return false;
    Connection& x = m_conn;
    switch (command) {
    case platform::ShowCommand::Hide: {
        // ICCCM withdrawal: unmap it. An iconic window is unmapped already, so the window
        // manager learns of it from a synthetic UnmapNotify; a mapped one gets none, since a
        // second unmap notice makes some window managers take the window on again.
        xcb_unmap_window(x.c(), window);
        if (info->style & ws::Minimize) {
            xcb_unmap_notify_event_t ev;
            std::memset(&ev, 0, sizeof ev);
            ev.response_type = XCB_UNMAP_NOTIFY;
            ev.event = x.root();
            ev.window = window;
            xcb_send_event(x.c(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&ev));
        }
        if (!is_hidden(window)) m_hidden.insert(m_hidden.begin(), window);
        watch(window);
        ++m_changes;
        break;
    }
    case platform::ShowCommand::Normal:
        if (info->style & ws::Minimize || is_hidden(window)) deiconify(window);
        if (info->style & ws::Maximize) set_maximized(window, false);
        activate(window);
        break;
    case platform::ShowCommand::Minimized:
    case platform::ShowCommand::MinNoActive: iconify(window); break;
    case platform::ShowCommand::Maximized:
        if (info->style & ws::Minimize || is_hidden(window)) deiconify(window);
        set_maximized(window, true);
        activate(window);
        break;
    }
    xcb_flush(x.c());
    return true;
}

X11Desktop::Extents X11Desktop::extents(xcb_window_t window)
{
    bool gone = false;
    const auto e = longs_of(take(m_conn, ask(m_conn, window, m_conn.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4), gone));
    if (e.size() != 4) return {};
    return Extents{int(e[0]), int(e[1]), int(e[2]), int(e[3])};
}

bool X11Desktop::set_position(DesktopWindow window, const platform::Rect& rect)
{
    if (window == 0) return false;
    Connection& x = m_conn;
    // The frame and the monitor are asked for with the style: one round trip for all.
    const xcb_get_property_cookie_t asked_extents = ask(x, window, x.atom(NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4);
    const MonitorAsked asked_monitor = ask_monitor();
    const auto info = own_style(window);
    bool gone = false;
    const auto extent_longs = longs_of(take(x, asked_extents, gone));
    const Monitor mon = take_monitor(asked_monitor);
    if (!info) return false;
    // A maximized window would keep its place; it is placed as a normal window.
    if (info->style & ws::Maximize) set_maximized(window, false);
    Extents e;
    if (extent_longs.size() == 4) e = Extents{int(extent_longs[0]), int(extent_longs[1]), int(extent_longs[2]), int(extent_longs[3])};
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
    if (!exists(window)) return false;
    Connection& x = m_conn;
    const std::string utf8 = utf8_from_utf8(title);
    xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, x.atom(NET_WM_NAME), x.atom(UTF8_STRING), 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
    std::string latin1;
    if (latin1_from_utf8(utf8, latin1))
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(latin1.size()), latin1.data());
    else
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, x.atom(UTF8_STRING), 8,
                            static_cast<std::uint32_t>(utf8.size()), utf8.data());
    xcb_flush(x.c());
    return true;
}

bool X11Desktop::activate(DesktopWindow window)
{
    if (window == 0) return false;
    Connection& x = m_conn;
    // Everything the activation depends on is asked for at once, the server time included,
    // and the answers are taken afterwards: one round trip.
    x.request_time();
    const xcb_get_window_attributes_cookie_t asked_exists = xcb_get_window_attributes(x.c(), window);
    const xcb_get_property_cookie_t asked_desk = ask(x, window, x.atom(NET_WM_DESKTOP), XCB_ATOM_CARDINAL, 1);
    const xcb_get_property_cookie_t asked_current = ask(x, x.root(), x.atom(NET_CURRENT_DESKTOP), XCB_ATOM_CARDINAL, 1);
    const xcb_get_property_cookie_t asked_hints = ask(x, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9);
    const xcb_get_property_cookie_t asked_protocols = ask(x, window, x.atom(WM_PROTOCOLS), XCB_ATOM_ATOM, 32);
    const xcb_get_property_cookie_t asked_active = ask(x, x.root(), x.atom(NET_ACTIVE_WINDOW), XCB_ATOM_WINDOW, 1);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> exists(xcb_get_window_attributes_reply(x.c(), asked_exists, &error));
    std::free(error);
    bool gone = false;
    auto first_of = [](const std::vector<std::uint32_t>& v, std::uint32_t fallback) { return v.empty() ? fallback : v[0]; };
    const std::uint32_t desk = first_of(longs_of(take(x, asked_desk, gone)), AllDesktops);
    const std::uint32_t current = first_of(longs_of(take(x, asked_current, gone)), AllDesktops);
    const auto hints = longs_of(take(x, asked_hints, gone));
    const auto protocols = longs_of(take(x, asked_protocols, gone));
    auto active = take(x, asked_active, gone);
    const xcb_timestamp_t now = x.server_time();
    if (!exists) return false;
    if (is_hidden(window)) unhide(window);
    // A window on another desktop: go there first, as a pager does.
    if (desk != AllDesktops && current != AllDesktops && desk != current)
        send_to_root(x.root(), NET_CURRENT_DESKTOP, desk, now);
    // ICCCM focus models: the input hint and WM_TAKE_FOCUS say whether it takes the focus.
    const bool input = hints.size() < 2 || !(hints[0] & 1) || hints[1] != 0;
    const bool take_focus = contains(protocols, x.atom(WM_TAKE_FOCUS));
    const xcb_window_t before = active ? first_of(longs_of(active), 0) : wm_focus();
    m_unfocusable_active = 0;
    if (!input && !take_focus) m_unfocusable_active = window;
    if (x.supported(NET_ACTIVE_WINDOW)) {
        send_to_root(window, NET_ACTIVE_WINDOW, SourcePager, now, before);
        // Some window managers leave a window that takes no focus where it is: raise it too.
        if (!input && !take_focus) {
            if (x.supported(NET_RESTACK_WINDOW)) {
                send_to_root(window, NET_RESTACK_WINDOW, SourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE);
            } else {
                const std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(x.c(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            }
        }
    } else {
        // No window manager: raise it and give it the focus by its own focus model.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x.c(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        if (input) xcb_set_input_focus(x.c(), XCB_INPUT_FOCUS_POINTER_ROOT, window, now);
        if (take_focus) {
            send_protocol(window, WM_TAKE_FOCUS, now);
        }
    }
    xcb_flush(x.c());
    return true;
}

DesktopWindow X11Desktop::active_window()
{
    if (m_unfocusable_active != 0) {
        // It stays the active window as long as it stays on top; a window activated since
        // (by a click, by the window manager) was raised above it.
        const std::vector<xcb_window_t> stack = window_list(NET_CLIENT_LIST_STACKING, true);
        if (!stack.empty() && stack.front() == m_unfocusable_active) return m_unfocusable_active;
        m_unfocusable_active = 0;
    }
    return wm_active();
}

xcb_window_t X11Desktop::wm_active()
{
    Connection& x = m_conn;
    bool gone = false;
    auto r = take(x, ask(x, x.root(), x.atom(NET_ACTIVE_WINDOW), XCB_ATOM_WINDOW, 1), gone);
    if (r) {
        const auto v = longs_of(r);
        return v.empty() ? 0 : v[0];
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

X11Desktop::MonitorAsked X11Desktop::ask_monitor()
{
    Connection& x = m_conn;
    MonitorAsked a;
    if (m_monitors) x.handle_events(); // a change that has arrived drops the cached list
    a.asked = !m_monitors;
    if (a.asked) a.monitors = xcb_randr_get_monitors(x.c(), x.root(), 1);
    a.main = m_main;
    if (a.main != 0) {
        a.geometry = xcb_get_geometry(x.c(), a.main);
        a.origin = xcb_translate_coordinates(x.c(), a.main, x.root(), 0, 0);
    }
    return a;
}

X11Desktop::Monitor X11Desktop::take_monitor(const MonitorAsked& a)
{
    Connection& x = m_conn;
    if (a.asked) {
        Reply<xcb_randr_get_monitors_reply_t> r(xcb_randr_get_monitors_reply(x.c(), a.monitors, nullptr));
        std::vector<Monitor> list;
        int primary = -1;
        if (r)
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                if (it.data->primary && primary < 0) primary = static_cast<int>(list.size());
                list.push_back(Monitor{it.data->x, it.data->y, it.data->width, it.data->height});
            }
        m_primary = primary >= 0 ? primary : 0;
        // Kept only while RandR can tell of a change.
        if (m_randr_events >= 0) m_monitors = list;
        else m_monitors.reset();
        return pick_monitor(a, list);
    }
    return pick_monitor(a, *m_monitors);
}

X11Desktop::Monitor X11Desktop::pick_monitor(const MonitorAsked& a, const std::vector<Monitor>& monitors)
{
    Connection& x = m_conn;
    Monitor whole{0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels};
    // The main window's place, asked for together with the monitors.
    Reply<xcb_get_geometry_reply_t> g(a.main ? xcb_get_geometry_reply(x.c(), a.geometry, nullptr) : nullptr);
    Reply<xcb_translate_coordinates_reply_t> o(a.main ? xcb_translate_coordinates_reply(x.c(), a.origin, nullptr) : nullptr);
    if (monitors.empty()) return whole;
    if (g && o) {
        // The monitor that holds the centre of NewLark's main window.
        const int cx = o->dst_x + g->width / 2, cy = o->dst_y + g->height / 2;
        for (const Monitor& m : monitors)
            if (cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height) return m;
    }
    return monitors[static_cast<std::size_t>(m_primary < static_cast<int>(monitors.size()) ? m_primary : 0)];
}

X11Desktop::Monitor X11Desktop::monitor() { return take_monitor(ask_monitor()); }

platform::ScreenMetrics X11Desktop::metrics()
{
    const Monitor mon = monitor();
    platform::ScreenMetrics m;
    m.width = mon.width;
    m.height = mon.height;
    if (!m_frame) {
        // The frame of the main window, or of any managed window, as the window manager draws it.
        std::vector<xcb_window_t> ids;
        if (m_main) ids.push_back(m_main);
        for (xcb_window_t w : window_list(NET_CLIENT_LIST, false)) ids.push_back(w);
        for (xcb_window_t w : ids) {
            const Extents e = extents(w);
            if (e.top > 0 || e.left > 0) {
                m_frame = e;
                break;
            }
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
        // _NET_WORKAREA holds x, y, width, height for each desktop; the current one counts.
        const std::uint32_t desk = std::min<std::uint32_t>(cardinal(m_conn.root(), NET_CURRENT_DESKTOP, 0), 63);
        bool gone = false;
        const auto area = longs_of(
            take(m_conn, ask(m_conn, m_conn.root(), m_conn.atom(NET_WORKAREA), XCB_ATOM_CARDINAL, 4 * (desk + 1)), gone));
        const std::size_t at = area.size() >= 4 * (desk + 1) ? 4 * desk : 0;
        if (area.size() >= at + 4) bottom = std::min(bottom, static_cast<int>(area[at + 1] + area[at + 3]));
        m_bottom = bottom - mon.y;
    }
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

void X11Desktop::apply_show_command(int pid, platform::ShowCommand command)
{
    if (pid <= 0) return;
    m_pending.push_back({pid, command, std::chrono::steady_clock::now() + ShowWait});
    m_new_windows = true;
    apply_pending_shows();
}

void X11Desktop::apply_pending_shows()
{
    const auto now = std::chrono::steady_clock::now();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [&](const PendingShow& p) { return p.deadline <= now; }),
                    m_pending.end());
    const bool settling = std::any_of(m_pending.begin(), m_pending.end(), [](const PendingShow& p) { return p.window != 0; });
    if (m_pending.empty() || (!m_new_windows && !settling)) return;
    m_new_windows = false;
    // In mapping order, so that a program's first window comes first.
    std::vector<xcb_window_t> ids = window_list(NET_CLIENT_LIST, false);
    if (ids.empty()) {
        ids = stacking();
        std::reverse(ids.begin(), ids.end());
    }
    const std::vector<platform::WindowInfo> list = read(ids, field::Pid);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->hidden) {
            // A window manager still taking the window on can miss the unmap and show it
            // anyway: until it has let the window go, it is hidden again.
            const bool managed = std::any_of(list.begin(), list.end(), [&](const platform::WindowInfo& i) { return i.id == it->window; });
            if (managed) {
                show(it->window, platform::ShowCommand::Hide);
                it->ready = now + ShowSettle;
            }
            if (!managed && now >= it->ready) it = m_pending.erase(it);
            else ++it;
            continue;
        }
        auto w = std::find_if(list.begin(), list.end(), [&](const platform::WindowInfo& i) { return i.pid == it->pid; });
        if (w == list.end()) {
            ++it;
            continue;
        }
        // Only once the window manager has shown it: a command before that would be undone.
        watch(w->id);
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(m_conn.c(), xcb_get_window_attributes(m_conn.c(), w->id), nullptr));
        if (a && a->map_state != XCB_MAP_STATE_VIEWABLE) {
            ++it;
            continue;
        }
        if (a && it->window != w->id) {
            it->window = w->id;
            it->ready = now + ShowSettle;
        }
        if (a && now < it->ready) {
            ++it;
            continue;
        }
        if (a && it->command != platform::ShowCommand::Normal) show(w->id, it->command);
        if (a && it->command == platform::ShowCommand::Hide) {
            it->hidden = true;
            it->ready = now + 2 * ShowSettle;
            ++it;
            continue;
        }
        it = m_pending.erase(it);
    }
}

void X11Desktop::on_event(const xcb_generic_event_t* event)
{
    Connection& x = m_conn;
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == x.root()) {
            if (e->atom == x.atom(NET_CLIENT_LIST) || e->atom == x.atom(NET_CLIENT_LIST_STACKING)) {
                ++m_changes;
                m_new_windows = true;
            } else if (e->atom == x.atom(NET_ACTIVE_WINDOW)) {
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
        m_new_windows = true;
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == x.root()) m_monitors.reset();
        break;
    case XCB_MAP_NOTIFY:
        ++m_changes;
        m_new_windows = true;
        break;
    case XCB_UNMAP_NOTIFY: ++m_changes; break;
    case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        forget(e->window);
        m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), e->window), m_hidden.end());
        ++m_changes;
        break;
    }
    default:
        // Any RandR notice (screen, CRTC or output change) can change the monitors.
        if (m_randr_events >= 0 && (event->response_type & 0x7F) >= m_randr_events &&
            (event->response_type & 0x7F) < m_randr_events + XCB_RANDR_NOTIFY + 1)
            m_monitors.reset();
        break;
    }
}

void X11Desktop::handle_events()
{
    m_conn.handle_events();
    if (!m_pending.empty()) apply_pending_shows();
}

bool X11Desktop::wait_change(int timeout_ms)
{
    if (m_changes == m_seen) {
        // A show command waiting for its window to settle is due within a short time.
        for (const PendingShow& p : m_pending)
            if (p.window != 0) timeout_ms = std::min(timeout_ms, static_cast<int>(ShowSettle.count()));
        m_conn.wait_events(timeout_ms);
        if (!m_pending.empty()) apply_pending_shows();
    } else {
        handle_events();
    }
    const bool changed = m_changes != m_seen;
    m_seen = m_changes;
    return changed;
}

} // namespace host::x11
