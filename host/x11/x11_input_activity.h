// Input activity of the whole display from XInput2 raw events on the root window: every key
// press, button press and pointer movement of any device, whichever program receives it.
#pragma once
#include "host/x11/x11_connection.h"
#include "platform/input_activity.h"

namespace host::x11 {

class X11InputActivity : public platform::InputActivity {
public:
    // Selects the raw events; without XInput 2.1 or later there is no source (available() false).
    explicit X11InputActivity(Connection& connection);
    ~X11InputActivity() override;
    X11InputActivity(const X11InputActivity&) = delete;
    X11InputActivity& operator=(const X11InputActivity&) = delete;

    bool available() const override { return m_available; }
    void set_handler(Handler handler) override { m_handler = std::move(handler); }
    int descriptor() const override { return m_available ? m_conn.descriptor() : -1; }
    int handle_pending() override;

private:
    Connection& m_conn;
    bool m_available = false;
    int m_listener = 0;
    std::uint8_t m_opcode = 0;
    int m_reported = 0;
    Handler m_handler;
};

} // namespace host::x11
