/*
 * Turns display input off by holding two active grabs at once, and back on by dropping them.
 * enable(false) sets m_off only when both the keyboard and the pointer were granted, so m_off
 * means that release() has two grabs to undo. Both enable(true) and the destructor go through
 * release(). A refusal leaves m_off false and is passed as text to m_report, if one is set.
 */
#include "host/x11/x11_input.h"

#include <cstdlib>

namespace host::x11 {
namespace {

std::string grab_problem(std::uint8_t status)
{
    switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED: return "another program holds it";
    case XCB_GRAB_STATUS_FROZEN: return "it is frozen by another program's grab";
    case XCB_GRAB_STATUS_NOT_VIEWABLE: return "the screen is not viewable";
    case XCB_GRAB_STATUS_INVALID_TIME: return "the grab time is invalid";
    default: return "the X server refused it";
    }
}

} // namespace

X11Input::~X11Input()
{
    if (m_off) release();
}

void X11Input::release()
{
    xcb_ungrab_keyboard(m_conn.c(), XCB_CURRENT_TIME);
    xcb_ungrab_pointer(m_conn.c(), XCB_CURRENT_TIME);
    // A round trip: when this returns the server has let go, so input really is on.
    std::free(xcb_get_input_focus_reply(m_conn.c(), xcb_get_input_focus(m_conn.c()), nullptr));
    m_off = false;
}

bool X11Input::enable(bool on)
{
    // The result is the state before the call, not whether the switch worked; after a refused grab
    // only enabled() or the report tells.
    const bool was_on = !m_off;
    if (on) {
        if (m_off) release();
        return was_on;
    }
    if (m_off) return was_on;
    xcb_connection_t* c = m_conn.c();
    // Events go nowhere while the grab lasts: no event mask, and the root window as the owner.
    auto kc = xcb_grab_keyboard(c, 0, m_conn.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Both requests are sent before either reply is awaited, so the two grabs cost one wait.
    auto pc = xcb_grab_pointer(c, 0, m_conn.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                               XCB_CURRENT_TIME);
    Reply<xcb_grab_keyboard_reply_t> k(xcb_grab_keyboard_reply(c, kc, nullptr));
    Reply<xcb_grab_pointer_reply_t> p(xcb_grab_pointer_reply(c, pc, nullptr));
    // A missing reply counts as a refusal too.
    const bool keyboard = k && k->status == XCB_GRAB_STATUS_SUCCESS;
    const bool pointer = p && p->status == XCB_GRAB_STATUS_SUCCESS;
    if (keyboard && pointer) {
        m_off = true;
        return was_on;
    }
    // A grab won alone must be given back here: with m_off still false, neither enable(true) nor
    // the destructor would release it. No reply is awaited, so the flush is what sends the
    // request.
    if (keyboard) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    if (pointer) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    if (m_report) {
        std::string text = "input stays on: ";
        // If both were refused, only the keyboard is named. 0xFF stands in for a missing reply and
        // gets the default text.
        text += !keyboard ? "the keyboard cannot be grabbed, " + grab_problem(k ? k->status : 0xFF)
                          : "the pointer cannot be grabbed, " + grab_problem(p ? p->status : 0xFF);
        m_report(text);
    }
    return was_on;
}

} // namespace host::x11
