// What the properties of other programs' windows say: one small reader per property, chosen
// from one table by the fields a call asks for. The requests of every window of a step go out
// together and their replies are taken afterwards, so a step costs one round trip.
#pragma once
#include "host/x11/x11_connection.h"
#include "platform/desktop.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::x11 {

// The frame the window manager draws around a client (_NET_FRAME_EXTENTS).
struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// ICCCM's WM_STATE values.
namespace wm_state {
constexpr std::uint32_t Withdrawn = 0, Normal = 1, Iconic = 3;
}

// What the properties of one window said; a property the window lacks leaves its default.
struct WindowFacts {
    std::optional<std::string> net_name; // _NET_WM_NAME: its bytes, as the client stored them
    std::optional<std::string> name;     // WM_NAME, in UTF-8
    std::string class_name;              // the class part of WM_CLASS
    std::vector<std::uint32_t> state;    // _NET_WM_STATE
    std::vector<std::uint32_t> types;    // _NET_WM_WINDOW_TYPE
    bool fixed_size = false;             // WM_NORMAL_HINTS gives equal minimum and maximum sizes
    std::optional<std::uint32_t> wm_state; // WM_STATE
    xcb_window_t transient_for = 0;      // WM_TRANSIENT_FOR, 0 for none or the root window
    std::optional<Extents> extents;      // _NET_FRAME_EXTENTS
    int pid = 0;                         // _NET_WM_PID
    bool hidden_mark = false;            // _BAYLARK_HIDDEN: a Baylark program hid it
    bool gone = false;                   // a request found the window gone (BadWindow)

    // _NET_WM_NAME, else WM_NAME, else nothing.
    std::string title() const { return net_name ? *net_name : name ? *name : std::string(); }
    bool has_state(xcb_atom_t atom) const;
};

enum class Property : int {
    NetWmName,
    WmName,
    WmClass,
    NetWmState,
    WmNormalHints,
    NetWmWindowType,
    WmState,
    WmTransientFor,
    NetFrameExtents,
    NetWmPid,
    BaylarkHidden,
    Count
};

// A set of properties.
using Properties = std::uint32_t;
constexpr Properties bit(Property p) { return Properties(1) << static_cast<int>(p); }

// The properties that give the asked fields (platform::field bits).
Properties properties_for(unsigned fields);

// The requests for one window's properties; take() reads their replies in the same order.
class PropertyRequests {
public:
    void ask(const Connection& x, xcb_window_t window, Properties which);
    void take(const Connection& x, WindowFacts& facts);
    Properties asked() const { return m_which; }

private:
    Properties m_which = 0;
    std::array<xcb_get_property_cookie_t, static_cast<std::size_t>(Property::Count)> m_cookies{};
};

// The style bits the facts give, WS_DISABLED excepted (that needs the other windows). mapped:
// the window is mapped; hidden: a Baylark program hid it.
std::uint32_t style_of(const Connection& x, const WindowFacts& facts, bool mapped, bool hidden);

} // namespace host::x11
