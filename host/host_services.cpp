/*
 * Answers time, environment and program location from Linux calls. The clock asks the system at
 * each call, while the environment is copied once by the constructor and then read only from that
 * copy.
 */
#include "host/host_services.h"

#include <chrono>
#include <ctime>
#include <unistd.h>

extern char** environ;

namespace host {

std::uint32_t HostClock::tick_count()
{
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps to 0 after 2^32 milliseconds, about 49.7 days. The steady
    // clock does not jump when the wall clock is set.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

platform::LocalTime HostClock::local_time()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return platform::LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

HostEnvironment::HostEnvironment()
{
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        // Split at the first "=", so "A=b=c" gives "A" the value "b=c". emplace() keeps the first
        // entry of a name that occurs twice.
        m_vars.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
}

std::optional<std::string> HostEnvironment::get(std::string_view name) const
{
    auto it = m_vars.find(name);
    if (it == m_vars.end()) return std::nullopt;
    return it->second;
}

std::string program_directory()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink() writes no closing NUL, so the length comes from its result.
    std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace host
