// The program's message queue as the interpreter sees it: whether anything may be waiting,
// dispatch what is waiting, or wait.
#pragma once
#include <atomic>

namespace platform {

class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Takes one waiting message and dispatches it; false when none was waiting.
    virtual bool dispatch_one() = 0;
    // Waits until a message may be waiting, at most timeout_ms milliseconds.
    virtual void wait_message(int timeout_ms) = 0;

    // False when no message can be waiting, so that dispatch_one need not be asked: cheap
    // enough for the line runner to ask between every two lines. Any thread may raise it.
    bool may_be_waiting() const { return m_waiting.load(std::memory_order_relaxed); }
    void raise_waiting() { m_waiting.store(true, std::memory_order_release); }

protected:
    // The implementation lowers it before it looks at its queue, so that a message arriving
    // while it looks raises it again.
    void lower_waiting() { m_waiting.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_waiting{true};
};

} // namespace platform
