#include "dll/shared_state.h"

#include "dll/endpoint.h"
#include "dll/registry.h"
#include "dll/shared_buffer.h"
#include "dll/state_notice.h"
#include "dll/state_object.h"
#include "dll/state_record.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dll {

namespace {

// Whether the process ended without being waited for yet: a zombie still answers kill(), and
// its state in /proc/PID/stat (the letter after the command's closing parenthesis) is Z or X.
bool ended_unwaited(int pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false; // no /proc to ask: kill() has the say
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    const char* close = std::strrchr(text, ')');
    if (!close || close[1] != ' ') return false;
    return close[2] == 'Z' || close[2] == 'X';
}

} // namespace

bool process_alive(int pid)
{
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    return !ended_unwaited(pid);
}

void repair(SharedState& s)
{
    repair_buffer(s);
    repair_registry(s);
}

// Attached at the first use: a program that never touches the shared items (a script that
// uses none of them) neither makes nor removes the object.
StateMap::StateMap() = default;

StateMap::~StateMap() = default;

void StateMap::attach()
{
    Mapping mapped;
    std::string name;
    bool made = false;
    const std::string dir = runtime_directory();
    // After leaving, a late call gets a private copy: an object made now would outlive us.
    if (!m_detached && prepare_runtime_directory(dir)) {
        const std::string record = dir + "/state";
        for (int attempt = 0; attempt < 3 && !mapped.state; ++attempt) {
            if (auto recorded = read_record(record); recorded && open_object(*recorded, mapped) == Open::Sound) {
                name = *recorded;
                break;
            }
            const SetUpLock guard(dir + "/state.lock");
            if (!guard.held()) break;
            // Another process may have made it meanwhile.
            if (auto recorded = read_record(record)) {
                const Open o = open_object(*recorded, mapped);
                if (o == Open::Sound) {
                    name = *recorded;
                    break;
                }
                if (o == Open::Damaged) ::shm_unlink(recorded->c_str()); // replaced, never trusted
            }
            // A fresh object: the usual name first; a random one when someone else holds it.
            std::string fresh = state_name();
            for (int k = 0; k < 8 && !mapped.state; ++k) {
                const Make m = make_object(fresh, mapped);
                if (m == Make::Failed) break;
                made = m == Make::Made;
                if (m == Make::Exists) {
                    const Open o = open_object(fresh, mapped);
                    if (o == Open::Damaged) {
                        ::shm_unlink(fresh.c_str());
                        continue;
                    }
                    if (o != Open::Sound) {
                        fresh = random_state_name();
                        continue;
                    }
                }
            }
            if (mapped.state && !write_record(record, fresh)) {
                release(mapped);
                break;
            }
            if (mapped.state) name = fresh;
        }
    }
    // The claim on an object given up goes; its mapping stays, as another thread may still be
    // reading from it.
    if (m_map.fd >= 0) ::close(m_map.fd);
    m_map = mapped;
    m_shared = mapped.state != nullptr;
    SharedState* state = mapped.state;
    if (!state) {
        // Nothing shared can be had: this process keeps its items to itself.
        state = new SharedState{};
        init_state(*state);
    }
    m_name = m_shared ? name : std::string();
    m_state.store(state, std::memory_order_release);
    // Programs that use an object replaced just now, or one nobody can find any more, are
    // told, so that even an idle one comes over at once.
    if (made) notify_replaced(dir);
}

bool StateMap::still_current() const
{
    SharedState* s = m_state.load(std::memory_order_acquire);
    if (!s) return true; // not attached yet: the first use finds the recorded object
    if (!header_sound(*s)) return false;
    const std::optional<std::string> recorded = read_record(state_record_path());
    // Without a record nothing better is known; a private copy gives way to a shared object.
    if (!recorded) return true;
    return m_shared && *recorded == m_name && is_object(m_name, m_map);
}

void StateMap::look_again()
{
    std::function<void(SharedState&)> replaced;
    SharedState* s = nullptr;
    {
        std::lock_guard g(m_attach);
        if (m_detached || still_current()) return;
        attach();
        s = m_state.load(std::memory_order_acquire);
        replaced = m_replaced;
    }
    if (replaced) replaced(*s);
}

void StateMap::detach()
{
    std::lock_guard g(m_attach);
    m_detached = true;
    if (!m_shared || m_map.fd < 0) return;
    const std::string dir = runtime_directory();
    {
        // Under the set-up lock, so that no one makes or replaces the object meanwhile.
        const SetUpLock guard(dir + "/state.lock");
        if (guard.held() && last_claim(m_map)) {
            retire_object(*m_map.state);
            ::shm_unlink(m_name.c_str());
            const std::string record = dir + "/state";
            if (read_record(record) == m_name) ::unlink(record.c_str());
        } else if (guard.directory_gone() && last_claim(m_map) && is_object(m_name, m_map)) {
            // The private directory went first (a session's end removes the runtime directory
            // while its programs still end): no record leads anyone here any more.
            retire_object(*m_map.state);
            ::shm_unlink(m_name.c_str());
        }
        ::close(m_map.fd);
        m_map.fd = -1;
    }
}

void StateMap::claim_after_fork()
{
    std::lock_guard g(m_attach);
    if (m_map.fd < 0) return;
    // The same object through a descriptor of its own: the claim is per open file, and the
    // inherited one is the parent's.
    const std::string self = "/proc/self/fd/" + std::to_string(m_map.fd);
    const int fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
    ::close(m_map.fd);
    m_map.fd = fd;
    if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        m_map.fd = -1;
    }
}

SharedState& StateMap::items()
{
    SharedState* s = m_state.load(std::memory_order_acquire);
    if (s && header_sound(*s)) return *s;
    std::function<void(SharedState&)> replaced;
    {
        std::lock_guard g(m_attach);
        s = m_state.load(std::memory_order_acquire);
        // Left already (the process is ending): an object removed behind it is not made again.
        if (s && (header_sound(*s) || m_detached)) return *s;
        const bool first = s == nullptr;
        attach();
        s = m_state.load(std::memory_order_acquire);
        if (!first) replaced = m_replaced;
    }
    if (replaced) replaced(*s);
    return *s;
}

std::string StateMap::object_name()
{
    items();
    return object_name_now();
}

std::string StateMap::object_name_now()
{
    std::lock_guard g(m_attach);
    return m_name;
}

void StateMap::on_replaced(std::function<void(SharedState&)> fn)
{
    // There is one callback, and a new one displaces the old. The attach in the constructor has
    // run by then and is not reported.
    std::lock_guard g(m_attach);
    m_replaced = std::move(fn);
}

} // namespace dll
