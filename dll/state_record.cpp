/*
 * Works out which shared-memory object a session uses and keeps its name in a small file. The
 * usual name comes from the effective user id and the checked session variable, and a random tail
 * makes an alternative. read_record checks the shape of what it finds, write_record does not, so a
 * bad name written is refused at the next read.
 */
#include "dll/state_record.h"

#include "dll/bl_dll.h"
#include "dll/endpoint.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dll {
namespace {

// A name of 100 characters and its newline fit; of a longer file only this much is read.
constexpr std::size_t RecordLimit = 128;

} // namespace

std::string session_problem()
{
    const char* session = std::getenv("BAYLARK_SESSION");
    if (!session || !*session) return {};
    const std::string s(session);
    if (s.size() > SessionNameLimit) return "BAYLARK_SESSION is longer than 40 characters";
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return "BAYLARK_SESSION may hold only letters, digits, \"-\" and \"_\"";
    return {};
}

std::string session_suffix()
{
    const char* session = std::getenv("BAYLARK_SESSION");
    if (!session || !*session) return {};
    // An unusable value never falls back to the user's own session: it names a set of its
    // own, which no valid value can name (programs refuse to start with it first).
    if (!session_problem().empty()) return "-unusable";
    return session;
}

std::string state_name()
{
    std::string name = "/baylark-" + std::to_string(::geteuid());
    if (std::string s = session_suffix(); !s.empty()) name += "-" + s;
    return name;
}

std::string random_state_name()
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", random_word());
    return state_name() + "-" + hex;
}

bool valid_state_name(std::string_view name)
{
    // Names built here stay well below 100: 9 characters of prefix, 10 of user id, 41 of session
    // and 9 of random tail make 69. A slash passes only in front.
    if (name.size() < 2 || name.size() > 100 || name.rfind("/baylark-", 0) != 0) return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

std::string state_record_path() { return runtime_directory() + "/state"; }

std::optional<std::string> read_record(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO at this path; the check for a regular file
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    char buf[RecordLimit + 1];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) n = ::read(fd, buf, RecordLimit);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    std::string name(buf, static_cast<std::size_t>(n));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    if (!valid_state_name(name)) return std::nullopt;
    return name;
}

bool write_record(const std::string& path, const std::string& name)
{
    const std::string tmp = path + "." + std::to_string(::getpid()) + ".new";
    ::unlink(tmp.c_str());
    // O_EXCL fails on a leftover of the same name, hence the unlink before it. The file lies
    // beside the record, so that rename can swap it in as one step.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const std::string text = name + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::uint32_t random_word()
{
    std::uint32_t x = 0;
    // A failed or short read falls back on the clock mixed with the process id.
    if (::getrandom(&x, sizeof x, 0) != sizeof x)
        x = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            static_cast<std::uint32_t>(::getpid());
    return x;
}

} // namespace dll
