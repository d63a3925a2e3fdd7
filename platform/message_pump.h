// The program's message queue as the interpreter sees it: dispatch what is waiting, or wait.
#pragma once

namespace platform {

class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Takes one waiting message and dispatches it; false when none was waiting.
    virtual bool dispatch_one() = 0;
    // Waits until a message may be waiting, at most timeout_ms milliseconds.
    virtual void wait_message(int timeout_ms) = 0;
};

} // namespace platform
