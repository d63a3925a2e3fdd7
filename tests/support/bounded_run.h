// Runs a command block with a watchdog: a script may loop through jump lines forever, so the
// cancel request is set if the run is still going after the time limit.
#pragma once
#include "script/interpreter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing_support {

inline bool run_bounded(script::Interpreter& in, std::string_view block, std::chrono::milliseconds limit)
{
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!done.wait_for(lock, limit, [&] { return finished; })) in.flags.cancel_request = true;
    });
    script::begin_menu_command(in);
    const bool result = script::run_lines(in, block);
    {
        std::lock_guard lock(m);
        finished = true;
    }
    done.notify_all();
    watchdog.join();
    return result;
}

} // namespace testing_support
