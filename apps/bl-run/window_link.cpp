/*
 * Registers a window class, prints each message that arrives and acts on the system commands among
 * them. Two threads take turns: watch sleeps in poll, marks a message as pending, raises the
 * services' pump and blocks; pump dispatches what has arrived, clears the mark and wakes it.
 * m_mutex guards m_pending and m_stop, which the two share. The destructor ends the watching
 * thread before the members it uses go away.
 */
#include "apps/bl-run/window_link.h"

#include "library/other_instance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace bl_run {

WindowLink::~WindowLink()
{
    if (!m_watch.joinable()) return;
    {
        // Setting m_stop under the mutex keeps the watcher from testing its wait condition just
        // before the change and then missing the notification.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The watcher may be blocked in either of two places: the notification ends its wait on
    // m_handled, the write to m_stop_fd ends its poll.
    m_handled.notify_one();
    const std::uint64_t one = 1;
    if (::write(m_stop_fd, &one, sizeof one) < 0) {
        // the thread also sees m_stop when it next wakes
    }
    // The descriptor is closed only after the join, since the thread may still be polling it.
    m_watch.join();
    ::close(m_stop_fd);
}

bool WindowLink::open(const std::string& class_name)
{
    if (!m_dll.register_main_window(class_name, [this](const platform::ProgramMessage& m) { return handle(m); }))
        return false;
    std::cout << "WINDOW " << class_name << " " << m_dll.main_window() << std::endl;
    const int descriptor = m_dll.event_descriptor();
    m_stop_fd = ::eventfd(0, EFD_CLOEXEC);
    if (descriptor >= 0 && m_stop_fd >= 0) {
        m_watch = std::thread([this, descriptor] { watch(descriptor); });
    } else {
        m_services.pump.raise_waiting(); // nothing watches: the pump is asked every time
    }
    return true;
}

void WindowLink::pump(int timeout_ms)
{
    m_dll.dispatch_incoming(timeout_ms);
    {
        // The mark is cleared after dispatching; cleared earlier, it would let the watcher find
        // the same message still unread and raise the pump again.
        std::lock_guard lock(m_mutex);
        m_pending = false;
    }
    m_handled.notify_one();
}

void WindowLink::watch(int descriptor)
{
    pollfd fds[2] = {{descriptor, POLLIN, 0}, {m_stop_fd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        std::unique_lock lock(m_mutex);
        m_pending = true;
        m_services.pump.raise_waiting();
        // poll reports a descriptor for as long as it has unread data, so without this wait the
        // loop would spin until pump had read it.
        m_handled.wait(lock, [this] { return !m_pending || m_stop; });
        if (m_stop) return;
    }
}

std::int32_t WindowLink::handle(const platform::ProgramMessage& m)
{
    std::cout << "MESSAGE " << m.message << " " << m.wparam << " " << m.lparam << std::endl;
    if (m.message != platform::wm::Syscommand) return 0;
    switch (m.wparam) {
    case platform::sc::CancelRun: m_cancel = true; break;
    case platform::sc::DirectoryExchange: library::answer_directory_exchange(m_services, m.lparam); break;
    case platform::sc::Close: m_close = true; break;
    default: break;
    }
    return 0;
}

void WindowLink::serve(double seconds)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    while (!m_close && clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        // Waiting at most 100 ms at a time: 2500 ms left gives 100, 40 ms left gives 40. The lower
        // bound covers a deadline that passes between the loop's test and this subtraction.
        pump(static_cast<int>(std::clamp<long long>(left, 0, 100)));
    }
}

} // namespace bl_run
