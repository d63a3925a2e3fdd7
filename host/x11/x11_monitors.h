// The RandR monitors of the display and the one that counts as "the screen": the monitor that
// holds the centre of NewLark's main window, else the primary one, else the first; the whole
// screen without RandR. While the desktop's events are watched the list is kept, and any
// change of the screen or of a monitor (a ConfigureNotify of the root, a RandR notice) drops it.
#pragma once
#include "host/x11/x11_connection.h"

#include <xcb/randr.h>

#include <optional>
#include <vector>

namespace host::x11 {

struct Monitor {
    int x = 0, y = 0, width = 0, height = 0;
};

class Monitors {
public:
    explicit Monitors(Connection& connection) : m_conn(connection) {}

    // The requests of a step, sent with its others; take() reads their replies afterwards.
    struct Asked {
        bool monitors = false; // the list was not known
        xcb_randr_get_monitors_cookie_t list{};
        xcb_window_t main = 0;
        xcb_get_geometry_cookie_t geometry{};
        xcb_translate_coordinates_cookie_t origin{};
    };
    // main: NewLark's main window, or 0.
    Asked ask(xcb_window_t main);
    Monitor take(const Asked& asked);
    Monitor current(xcb_window_t main) { return take(ask(main)); }

    // From now on the list is kept, and the events that tell of its changes are selected.
    void watch();
    void on_event(const xcb_generic_event_t* event);

private:
    bool has_randr() const;
    Monitor pick(const Asked& asked, const std::vector<Monitor>& list);

    Connection& m_conn;
    bool m_watching = false;
    int m_randr_events = -1; // the first RandR event code while watched, -1 otherwise
    std::optional<std::vector<Monitor>> m_list;
    int m_primary = 0;
};

} // namespace host::x11
