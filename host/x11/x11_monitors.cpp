#include "host/x11/x11_monitors.h"

namespace host::x11 {

bool Monitors::has_randr() const
{
    // Asking a server for a request of an extension it lacks would end the connection.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(m_conn.c(), &xcb_randr_id);
    return randr && randr->present;
}

Monitors::Asked Monitors::ask(xcb_window_t main)
{
    Connection& x = m_conn;
    Asked a;
    if (m_list) x.handle_events(); // a change that has arrived drops the kept list
    a.monitors = !m_list && has_randr();
    if (a.monitors) a.list = xcb_randr_get_monitors(x.c(), x.root(), 1);
    a.main = main;
    if (main != 0) {
        a.geometry = xcb_get_geometry(x.c(), main);
        a.origin = xcb_translate_coordinates(x.c(), main, x.root(), 0, 0);
    }
    return a;
}

Monitor Monitors::take(const Asked& a)
{
    Connection& x = m_conn;
    if (m_list && !a.monitors) return pick(a, *m_list);
    std::vector<Monitor> list;
    int primary = -1;
    if (a.monitors) {
        Reply<xcb_randr_get_monitors_reply_t> r(xcb_randr_get_monitors_reply(x.c(), a.list, nullptr));
        if (r)
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                if (it.data->primary && primary < 0) primary = static_cast<int>(list.size());
                list.push_back(Monitor{it.data->x, it.data->y, it.data->width, it.data->height});
            }
    }
    m_primary = primary >= 0 ? primary : 0;
    // Kept only while the events tell of a change.
    if (m_randr_events >= 0) m_list = list;
    else m_list.reset();
    return pick(a, list);
}

Monitor Monitors::pick(const Asked& a, const std::vector<Monitor>& list)
{
    Connection& x = m_conn;
    // The main window's place, asked for together with the monitors.
    Reply<xcb_get_geometry_reply_t> g(a.main ? xcb_get_geometry_reply(x.c(), a.geometry, nullptr) : nullptr);
    Reply<xcb_translate_coordinates_reply_t> o(a.main ? xcb_translate_coordinates_reply(x.c(), a.origin, nullptr) : nullptr);
    if (list.empty()) return Monitor{0, 0, x.screen_width(), x.screen_height()};
    if (g && o) {
        const int cx = o->dst_x + g->width / 2, cy = o->dst_y + g->height / 2;
        for (const Monitor& m : list)
            if (cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height) return m;
    }
    return list[static_cast<std::size_t>(m_primary < static_cast<int>(list.size()) ? m_primary : 0)];
}

void Monitors::watch()
{
    if (m_watching) return;
    m_watching = true;
    m_list.reset();
    // StructureNotify on root: the server sends a ConfigureNotify of the root on every change
    // of the screen or of its monitors.
    m_conn.select_root(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (!has_randr()) return;
    m_randr_events = xcb_get_extension_data(m_conn.c(), &xcb_randr_id)->first_event;
    xcb_randr_select_input(m_conn.c(), m_conn.root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
}

void Monitors::on_event(const xcb_generic_event_t* event)
{
    const int type = event->response_type & 0x7F;
    if (type == XCB_CONFIGURE_NOTIFY) {
        if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == m_conn.root()) m_list.reset();
    } else if (m_randr_events >= 0 && type >= m_randr_events && type <= m_randr_events + XCB_RANDR_NOTIFY) {
        m_list.reset(); // any RandR notice (screen, CRTC or output change)
    }
}

} // namespace host::x11
