// The runner as a Baylark window: with --window it registers a top-level window of a class
// and answers the messages other programs send it (cancel, directory exchange, refresh,
// close), printing one line for each. A thread watches for their arrival and raises the
// message pump, so that a run asks for them only when one may be waiting.
#pragma once
#include "host/host_bl_dll.h"
#include "platform/services.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace bl_run {

class WindowLink {
public:
    WindowLink(host::HostBlDll& dll, platform::Services& services, std::atomic<bool>& cancel_request)
        : m_dll(dll), m_services(services), m_cancel(cancel_request)
    {
    }
    ~WindowLink();
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;

    // Prints "WINDOW <class> <id>" once registered; false when it could not be.
    bool open(const std::string& class_name);
    // Handles waiting messages, waiting up to timeout_ms for the first.
    void pump(int timeout_ms);
    // Keeps answering for the given time, or until a close command arrives.
    void serve(double seconds);

private:
    std::int32_t handle(const platform::ProgramMessage& m);
    // The watching thread: once the descriptor has something, it raises the message pump and
    // waits until pump() has handled it before it looks again.
    void watch(int descriptor);

    host::HostBlDll& m_dll;
    platform::Services& m_services;
    std::atomic<bool>& m_cancel;
    bool m_close = false;

    std::mutex m_mutex;
    std::condition_variable m_handled;
    bool m_pending = false;
    bool m_stop = false;
    int m_stop_fd = -1;
    std::thread m_watch;
};

} // namespace bl_run
