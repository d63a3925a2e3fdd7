// The program's message queue on the Qt event loop: what the line runner dispatches between
// lines, and what a waiting script function waits on.
#pragma once
#include "platform/message_pump.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace host::qt {

class QtMessagePump : public platform::MessagePump {
public:
    QtMessagePump();
    ~QtMessagePump() override;
    QtMessagePump(const QtMessagePump&) = delete;
    QtMessagePump& operator=(const QtMessagePump&) = delete;

    bool dispatch_one() override;
    void wait_message(int timeout_ms) override;

    // Qt's event sources can only be polled, which costs a system call: between lines the
    // pump says a message may be waiting once this long after it last dispatched, not always.
    static constexpr int SliceMs = 10;

private:
    // The slice timer's thread: raises the pump a slice after each dispatch, then sleeps
    // until the next one, so that an idle program has no timer running.
    void time_slices();

    // Rounds in a row that found work; a source that is always ready (a zero timer) must not
    // keep the runner from its next line.
    int m_rounds = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_stop = false;
    std::thread m_slices;
};

} // namespace host::qt
