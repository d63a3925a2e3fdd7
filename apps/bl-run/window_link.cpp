/*
 * Answers messages sent to the runner's window. open() registers handle() as the receiver, and
 * serve() pumps until time runs out or a close command has set m_close; a cancel command sets the
 * flag shared with the owner of the run.
 */
#include "apps/bl-run/window_link.h"

#include "library/other_instance.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace blrun {

bool WindowLink::open(const std::string& class_name)
{
    // The callback holds this, so the link must stay alive and in place while the DLL can still
    // deliver messages.
    if (!m_dll.register_main_window(class_name, [this](const platform::ProgramMessage& m) { return handle(m); }))
        return false;
    std::cout << "WINDOW " << class_name << " " << m_dll.main_window() << std::endl;
    return true;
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
        // Waits are cut into slices of at most 100 ms: 250 ms left gives about 100, 100 and 50.
        // The deadline can pass after the loop test, hence the lower bound of 0.
        pump(static_cast<int>(std::clamp<long long>(left, 0, 100)));
    }
}

} // namespace blrun
