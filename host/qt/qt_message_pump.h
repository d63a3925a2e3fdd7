// The program's message queue on the Qt event loop: what the line runner dispatches between
// lines, and what a waiting script function waits on.
#pragma once
#include "platform/message_pump.h"

namespace hostqt {

class QtMessagePump : public platform::MessagePump {
public:
    bool dispatch_one() override;
    void wait_message(int timeout_ms) override;

private:
    // Rounds in a row that found work; a source that is always ready (a zero timer) must not
    // keep the runner from its next line.
    int m_rounds = 0;
};

} // namespace hostqt
