#include "host/host_services.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

extern char** environ;

namespace host {

std::uint32_t HostClock::tick_count()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

platform::LocalTime HostClock::local_time()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return platform::LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

HostEnvironment::HostEnvironment()
{
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        m_vars.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
}

std::optional<std::string> HostEnvironment::get(std::string_view name) const
{
    auto it = m_vars.find(name);
    if (it == m_vars.end()) return std::nullopt;
    return it->second;
}

namespace {

std::optional<std::string> slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return bytes.str();
}

bool is_regular_readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

} // namespace

std::optional<std::string> HostFileReader::read_file(std::string_view name)
{
    if (m_file_system) {
        auto qualified = m_file_system->locate(name);
        if (!qualified) return std::nullopt;
        auto path = platform::parse_dos_path(*qualified, m_file_system->current_drive());
        if (!path) return std::nullopt;
        auto stream = m_file_system->open_read(*path);
        if (!stream) return std::nullopt;
        std::string bytes;
        char buffer[64 * 1024];
        for (;;) {
            const long long n = stream->read(buffer, sizeof buffer);
            if (n == 0) return bytes;
            if (n < 0) return std::nullopt;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty()) return std::nullopt;
    if (path.find('/') != std::string::npos) return slurp(path);
    std::vector<std::string> dirs = {"."};
    if (!m_program_dir.empty()) dirs.push_back(m_program_dir);
    if (const char* p = std::getenv("PATH")) {
        std::string_view rest(p);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            std::string dir(rest.substr(0, colon));
            if (!dir.empty()) dirs.push_back(dir);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const std::string& dir : dirs) {
        const std::string candidate = dir + "/" + path;
        if (is_regular_readable(candidate)) return slurp(candidate);
    }
    return std::nullopt;
}

std::string program_directory()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace host
