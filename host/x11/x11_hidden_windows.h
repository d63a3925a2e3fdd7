// The windows Baylark programs hid on this display, kept where every program of the display
// finds them: a list on the root window (_BAYLARK_HIDDEN_WINDOWS, the oldest first) and a mark
// on each hidden window (_BAYLARK_HIDDEN). An entry counts only while its window carries the
// mark and is unmapped: the mark goes with a destroyed window (whose id the server may give to
// a new one), and showing the window removes it. Entries that no longer count are dropped from
// the list by the program that finds them.
#pragma once
#include "host/x11/x11_connection.h"

#include <vector>

namespace host::x11 {

class HiddenWindows {
public:
    explicit HiddenWindows(Connection& connection) : m_conn(connection) {}

    // The list, asked for with a step's other requests; take() gives it most recently hidden
    // first, each window once.
    xcb_get_property_cookie_t ask();
    std::vector<xcb_window_t> take(xcb_get_property_cookie_t cookie);

    // Marks the window and adds it to the list.
    void add(xcb_window_t window);
    // Removes the mark and drops the window from the list.
    void remove(xcb_window_t window);
    // Drops windows from the list (their entries no longer count).
    void drop(const std::vector<xcb_window_t>& windows);

private:
    Connection& m_conn;
};

} // namespace host::x11
