// Keyboard and mouse input of the whole display switched off and on: off grabs the keyboard
// and the pointer on the root window, on releases them. The server releases them too when the
// program ends or dies, since the grab belongs to its connection.
#pragma once
#include "host/x11/x11_connection.h"
#include "platform/input.h"

#include <functional>
#include <string>

namespace host::x11 {

class X11Input : public platform::Input {
public:
    explicit X11Input(Connection& connection) : m_conn(connection) {}
    ~X11Input() override;

    bool enable(bool on) override;
    bool enabled() const override { return !m_off; }

    // Told when input could not be switched off (another program holds a grab); input then
    // stays on and the run goes on.
    void on_failure(std::function<void(const std::string&)> report) { m_report = std::move(report); }

private:
    void release();

    Connection& m_conn;
    bool m_off = false;
    std::function<void(const std::string&)> m_report;
};

} // namespace host::x11
