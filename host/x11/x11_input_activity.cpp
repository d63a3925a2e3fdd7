/*
 * Counts raw input events and hands them to a handler. The constructor checks the extension, its
 * version and the event selection in turn, and registers the listener only after all three
 * succeed; an early return leaves m_available false and m_listener 0. The listener adds to
 * m_reported, which handle_pending() clears before handling the connection's events and then
 * returns.
 */
#include "host/x11/x11_input_activity.h"

#include <xcb/xinput.h>

namespace host::x11 {

X11InputActivity::X11InputActivity(Connection& connection) : m_conn(connection)
{
    xcb_connection_t* c = m_conn.c();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    // The extension data belongs to xcb's cache and must not be freed, unlike the replies.
    if (!ext || !ext->present) return;
    m_opcode = ext->major_opcode;
    // Raw events reach every client that selects them on the root only from version 2.1 on.
    Reply<xcb_input_xi_query_version_reply_t> v(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    // A server answering 2.0 is turned down, 2.1 passes.
    if (!v || (v->major_version < 2) || (v->major_version == 2 && v->minor_version < 1)) return;
    // The mask must lie directly behind the head, whose length 1 counts 32-bit mask words: xcb
    // reads on from &select.head.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
             XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                 XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    // The checked request waits for the server's verdict, so m_available is never set on a refused
    // selection.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_conn.root(), 1, &select.head));
    if (error) {
        std::free(error);
        return;
    }
    m_available = true;
    m_listener = m_conn.listen([this](const xcb_generic_event_t* e) {
        // The top bit only marks events sent by another client, so it is masked off.
        if ((e->response_type & 0x7F) != XCB_GE_GENERIC) return;
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
        // Extensions share the generic event code; the major opcode tells whose event this is.
        if (ge->extension != m_opcode) return;
        platform::InputEvent event;
        switch (ge->event_type) {
        case XCB_INPUT_RAW_MOTION: event.mouse_move = true; break;
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_BUTTON_PRESS: break;
        default: return;
        }
        // Counted even when no handler is set.
        ++m_reported;
        if (m_handler) m_handler(event);
    });
}

X11InputActivity::~X11InputActivity()
{
    // The listener captures this, so it must go before the object does.
    if (m_listener) m_conn.unlisten(m_listener);
}

int X11InputActivity::handle_pending()
{
    m_reported = 0;
    m_conn.handle_events();
    return m_reported;
}

} // namespace host::x11
