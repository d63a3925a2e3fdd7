// The runner as a Baylark window: with --window it registers a top-level window of a class
// and answers the messages other programs send it (cancel, directory exchange, refresh,
// close), printing one line for each.
#pragma once
#include "host/host_bl_dll.h"
#include "platform/services.h"

#include <atomic>
#include <string>

namespace blrun {

class WindowLink {
public:
    WindowLink(host::HostBlDll& dll, platform::Services& services, std::atomic<bool>& cancel_request)
        : m_dll(dll), m_services(services), m_cancel(cancel_request)
    {
    }
    // Prints "WINDOW <class> <id>" once registered; false when it could not be.
    bool open(const std::string& class_name);
    // Handles waiting messages, waiting up to timeout_ms for the first.
    void pump(int timeout_ms) { m_dll.dispatch_incoming(timeout_ms); }
    // Keeps answering for the given time, or until a close command arrives.
    void serve(double seconds);

private:
    std::int32_t handle(const platform::ProgramMessage& m);

    host::HostBlDll& m_dll;
    platform::Services& m_services;
    std::atomic<bool>& m_cancel;
    bool m_close = false;
};

} // namespace blrun
