// Clients for the tests of a real desktop: programs started natively on Wayland or as X
// clients, stopped when they go out of scope (also when a test fails halfway), and waiting on
// a condition with a generous bound instead of a fixed time.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_support {

using namespace std::chrono_literals;

// A started program, stopped when it goes out of scope (also when a test fails halfway).
struct Process {
    pid_t pid = 0;
    Process() = default;
    explicit Process(pid_t p) : pid(p) {}
    Process(Process&& o) noexcept : pid(o.pid) { o.pid = 0; }
    Process& operator=(Process&& o) noexcept
    {
        std::swap(pid, o.pid);
        return *this;
    }
    ~Process();
};

// Starts a program; native: as a native Wayland client (Qt's wayland platform).
enum class Platform { Native, X11 };
inline Process spawn(std::vector<std::string> args, Platform platform)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*e);
    env.push_back(platform == Platform::Native ? "QT_QPA_PLATFORM=wayland" : "QT_QPA_PLATFORM=xcb");
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    return Process(pid);
}

#ifdef TEST_WINDOW
// A test window (tests/host/wayland/test_window.cpp, TEST_WINDOW its path) as a native client.
inline Process native_window(const std::string& title, std::vector<std::string> more = {})
{
    std::vector<std::string> args = {TEST_WINDOW, title};
    args.insert(args.end(), more.begin(), more.end());
    return spawn(args, Platform::Native);
}
#endif

// Whether the program ended within the limit (it is reaped then).
inline bool ended(Process& p, std::chrono::milliseconds limit)
{
    if (p.pid <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
            p.pid = 0;
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

inline void stop(Process& p)
{
    if (p.pid <= 0) return;
    ::kill(p.pid, SIGTERM);
    if (!ended(p, 3000ms)) {
        ::kill(p.pid, SIGKILL);
        ended(p, 3000ms);
    }
}

inline Process::~Process() { stop(*this); }

// Waits, within a generous limit, until the condition holds.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(30ms);
    }
    return condition();
}

} // namespace testing_support
