#include "host/x11/x11_hidden_windows.h"

#include <unistd.h>

#include <algorithm>

namespace host::x11 {
namespace {

constexpr std::uint32_t ListLongs = 65536;

} // namespace

xcb_get_property_cookie_t HiddenWindows::ask()
{
    return xcb_get_property(m_conn.c(), 0, m_conn.root(), m_conn.atom(BAYLARK_HIDDEN_WINDOWS), XCB_ATOM_WINDOW, 0,
                            ListLongs);
}

std::vector<xcb_window_t> HiddenWindows::take(xcb_get_property_cookie_t cookie)
{
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(m_conn.c(), cookie, nullptr));
    std::vector<xcb_window_t> out;
    if (!r || r->format != 32) return out;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    for (int k = n; k-- > 0;)
        if (std::find(out.begin(), out.end(), ids[k]) == out.end()) out.push_back(ids[k]);
    return out;
}

void HiddenWindows::add(xcb_window_t window)
{
    Connection& x = m_conn;
    // The mark holds the hiding process, for whoever looks at it with xprop.
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, x.atom(BAYLARK_HIDDEN), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // Appending is one request, so two programs hiding at once both land in the list.
    xcb_change_property(x.c(), XCB_PROP_MODE_APPEND, x.root(), x.atom(BAYLARK_HIDDEN_WINDOWS), XCB_ATOM_WINDOW, 32, 1,
                        &window);
}

void HiddenWindows::remove(xcb_window_t window)
{
    xcb_delete_property(m_conn.c(), window, m_conn.atom(BAYLARK_HIDDEN));
    drop({window});
}

void HiddenWindows::drop(const std::vector<xcb_window_t>& windows)
{
    if (windows.empty()) return;
    Connection& x = m_conn;
    // Read and rewritten with the server grabbed, so that a window another program appends
    // meanwhile is not lost; the grab lasts one round trip.
    xcb_grab_server(x.c());
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        x.c(), xcb_get_property(x.c(), 0, x.root(), x.atom(BAYLARK_HIDDEN_WINDOWS), XCB_ATOM_WINDOW, 0, ListLongs),
        nullptr));
    std::vector<xcb_window_t> kept;
    int n = 0;
    if (r && r->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
        n = xcb_get_property_value_length(r.get()) / 4;
        for (int k = 0; k < n; ++k)
            if (std::find(windows.begin(), windows.end(), ids[k]) == windows.end()) kept.push_back(ids[k]);
    }
    if (static_cast<int>(kept.size()) != n) {
        if (kept.empty())
            xcb_delete_property(x.c(), x.root(), x.atom(BAYLARK_HIDDEN_WINDOWS));
        else
            xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, x.root(), x.atom(BAYLARK_HIDDEN_WINDOWS), XCB_ATOM_WINDOW,
                                32, static_cast<std::uint32_t>(kept.size()), kept.data());
    }
    xcb_ungrab_server(x.c());
    xcb_flush(x.c());
}

} // namespace host::x11
