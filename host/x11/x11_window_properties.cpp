#include "host/x11/x11_window_properties.h"

#include "host/x11/x11_text.h"

#include <algorithm>
#include <string_view>

namespace host::x11 {
namespace {

namespace ws = platform::ws;
namespace field = platform::field;

// A property's name or type: an atom of the connection's table, or one the protocol predefines.
struct AtomRef {
    Atom interned = AtomCount;
    xcb_atom_t predefined = XCB_ATOM_NONE;
    xcb_atom_t resolve(const Connection& x) const { return interned == AtomCount ? predefined : x.atom(interned); }
};
constexpr AtomRef interned(Atom a) { return AtomRef{a, XCB_ATOM_NONE}; }
constexpr AtomRef predefined(xcb_atom_t a) { return AtomRef{AtomCount, a}; }

using Reader = void (*)(const Connection&, const xcb_get_property_reply_t&, WindowFacts&);

struct PropertyRow {
    Property property;
    AtomRef name;
    AtomRef type;
    std::uint32_t longs; // how much of it is read, in 32-bit units
    Reader read;
};

std::string_view bytes_of(const xcb_get_property_reply_t& r)
{
    if (r.format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(&r)),
            static_cast<std::size_t>(xcb_get_property_value_length(&r))};
}

std::vector<std::uint32_t> longs_of(const xcb_get_property_reply_t& r)
{
    if (r.format != 32) return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(&r));
    return {v, v + xcb_get_property_value_length(&r) / 4};
}

// _NET_WM_NAME is UTF-8 by definition, whatever type a client gives it (xdotool stores it as
// STRING): its bytes are the title, invalid ones included, so that a key made of the same
// bytes finds the window again.
void read_net_wm_name(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    if (r.format == 8) f.net_name = std::string(bytes_of(r));
}

// WM_NAME by its type: UTF8_STRING as it is, COMPOUND_TEXT and STRING (Latin-1) in UTF-8.
void read_wm_name(const Connection& x, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    if (r.format != 8) return;
    const std::string_view bytes = bytes_of(r);
    if (r.type == x.atom(UTF8_STRING)) f.name = std::string(bytes);
    else if (r.type == x.atom(COMPOUND_TEXT)) f.name = utf8_from_compound_text(bytes);
    else f.name = utf8_from_latin1(bytes);
}

// WM_CLASS holds the instance and the class, each ending in a NUL.
void read_wm_class(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    const std::string_view both = bytes_of(r);
    const std::size_t nul = both.find('\0');
    if (nul == std::string_view::npos) return;
    const std::string_view klass = both.substr(nul + 1);
    f.class_name = std::string(klass.substr(0, klass.find('\0')));
}

void read_net_wm_state(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f) { f.state = longs_of(r); }

// WM_SIZE_HINTS: flags, then x, y, width, height, min width, min height, max width, max height.
void read_normal_hints(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    constexpr std::uint32_t MinSize = 16, MaxSize = 32;
    const std::vector<std::uint32_t> h = longs_of(r);
    f.fixed_size = h.size() >= 9 && (h[0] & MinSize) && (h[0] & MaxSize) && h[5] == h[7] && h[6] == h[8];
}

void read_window_type(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f) { f.types = longs_of(r); }

void read_wm_state(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    const std::vector<std::uint32_t> v = longs_of(r);
    if (!v.empty()) f.wm_state = v[0];
}

void read_transient_for(const Connection& x, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    const std::vector<std::uint32_t> v = longs_of(r);
    if (!v.empty() && v[0] != x.root()) f.transient_for = v[0];
}

void read_frame_extents(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    const std::vector<std::uint32_t> e = longs_of(r);
    if (e.size() == 4) f.extents = Extents{int(e[0]), int(e[1]), int(e[2]), int(e[3])};
}

void read_pid(const Connection&, const xcb_get_property_reply_t& r, WindowFacts& f)
{
    const std::vector<std::uint32_t> v = longs_of(r);
    if (!v.empty()) f.pid = static_cast<int>(v[0]);
}

void read_hidden_mark(const Connection&, const xcb_get_property_reply_t&, WindowFacts& f) { f.hidden_mark = true; }

constexpr std::uint32_t TitleLongs = 4096; // 16 KiB of title bytes is read

// One row per property, in the order of Property.
constexpr PropertyRow Rows[] = {
    {Property::NetWmName, interned(NET_WM_NAME), predefined(XCB_GET_PROPERTY_TYPE_ANY), TitleLongs, read_net_wm_name},
    {Property::WmName, predefined(XCB_ATOM_WM_NAME), predefined(XCB_GET_PROPERTY_TYPE_ANY), TitleLongs, read_wm_name},
    {Property::WmClass, predefined(XCB_ATOM_WM_CLASS), predefined(XCB_ATOM_STRING), 256, read_wm_class},
    {Property::NetWmState, interned(NET_WM_STATE), predefined(XCB_ATOM_ATOM), 64, read_net_wm_state},
    {Property::WmNormalHints, predefined(XCB_ATOM_WM_NORMAL_HINTS), predefined(XCB_ATOM_WM_SIZE_HINTS), 18,
     read_normal_hints},
    {Property::NetWmWindowType, interned(NET_WM_WINDOW_TYPE), predefined(XCB_ATOM_ATOM), 16, read_window_type},
    {Property::WmState, interned(WM_STATE), interned(WM_STATE), 2, read_wm_state},
    {Property::WmTransientFor, predefined(XCB_ATOM_WM_TRANSIENT_FOR), predefined(XCB_ATOM_WINDOW), 1, read_transient_for},
    {Property::NetFrameExtents, interned(NET_FRAME_EXTENTS), predefined(XCB_ATOM_CARDINAL), 4, read_frame_extents},
    {Property::NetWmPid, interned(NET_WM_PID), predefined(XCB_ATOM_CARDINAL), 1, read_pid},
    {Property::BaylarkHidden, interned(BAYLARK_HIDDEN), predefined(XCB_ATOM_CARDINAL), 1, read_hidden_mark},
};

constexpr bool rows_in_order()
{
    for (std::size_t k = 0; k < std::size(Rows); ++k)
        if (static_cast<std::size_t>(Rows[k].property) != k) return false;
    return std::size(Rows) == static_cast<std::size_t>(Property::Count);
}
static_assert(rows_in_order(), "one row per property, in the order of Property");

} // namespace

bool WindowFacts::has_state(xcb_atom_t atom) const { return std::find(state.begin(), state.end(), atom) != state.end(); }

Properties properties_for(unsigned fields)
{
    Properties p = 0;
    if (fields & field::Title) p |= bit(Property::NetWmName) | bit(Property::WmName);
    if (fields & field::Class) p |= bit(Property::WmClass);
    if (fields & field::Style)
        p |= bit(Property::NetWmState) | bit(Property::WmNormalHints) | bit(Property::NetWmWindowType) |
             bit(Property::WmState) | bit(Property::WmTransientFor) | bit(Property::BaylarkHidden);
    if (fields & field::Owner) p |= bit(Property::WmTransientFor);
    if (fields & field::Rect) p |= bit(Property::NetFrameExtents);
    if (fields & field::Pid) p |= bit(Property::NetWmPid);
    return p;
}

void PropertyRequests::ask(const Connection& x, xcb_window_t window, Properties which)
{
    m_which = which;
    for (const PropertyRow& row : Rows)
        if (which & bit(row.property))
            m_cookies[static_cast<std::size_t>(row.property)] =
                xcb_get_property(x.c(), 0, window, row.name.resolve(x), row.type.resolve(x), 0, row.longs);
}

void PropertyRequests::take(const Connection& x, WindowFacts& facts)
{
    for (const PropertyRow& row : Rows) {
        if (!(m_which & bit(row.property))) continue;
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(x.c(), m_cookies[static_cast<std::size_t>(row.property)], &error));
        if (error) {
            // A window that is gone answers every request with BadWindow: an ordinary outcome.
            if (error->error_code == XCB_WINDOW) facts.gone = true;
            std::free(error);
            continue;
        }
        if (r && r->type != XCB_ATOM_NONE) row.read(x, *r, facts);
    }
    m_which = 0;
}

std::uint32_t style_of(const Connection& x, const WindowFacts& f, bool mapped, bool hidden)
{
    std::uint32_t style = 0;
    const bool iconic =
        !hidden && ((f.wm_state && *f.wm_state == wm_state::Iconic) || f.has_state(x.atom(NET_WM_STATE_HIDDEN)));
    if (mapped || iconic) style |= ws::Visible;
    if (iconic) style |= ws::Minimize;
    if (f.has_state(x.atom(NET_WM_STATE_MAXIMIZED_VERT)) && f.has_state(x.atom(NET_WM_STATE_MAXIMIZED_HORZ)))
        style |= ws::Maximize;
    // A window whose minimum and maximum sizes agree has no sizing border.
    if (!f.fixed_size) style |= ws::ThickFrame;
    // The first window type this system knows decides; a transient window without one is a
    // dialog. Everything but a normal window is a pop-up.
    static constexpr Atom PopupTypes[] = {NET_WM_WINDOW_TYPE_DIALOG,  NET_WM_WINDOW_TYPE_UTILITY,
                                          NET_WM_WINDOW_TYPE_TOOLBAR, NET_WM_WINDOW_TYPE_MENU,
                                          NET_WM_WINDOW_TYPE_SPLASH,  NET_WM_WINDOW_TYPE_DOCK,
                                          NET_WM_WINDOW_TYPE_DESKTOP, NET_WM_WINDOW_TYPE_NOTIFICATION};
    bool normal = f.transient_for == 0;
    for (std::uint32_t t : f.types) {
        if (t == x.atom(NET_WM_WINDOW_TYPE_NORMAL)) {
            normal = true;
            break;
        }
        if (std::any_of(std::begin(PopupTypes), std::end(PopupTypes), [&](Atom a) { return t == x.atom(a); })) {
            normal = false;
            break;
        }
    }
    if (!normal) style |= ws::Popup;
    return style;
}

} // namespace host::x11
