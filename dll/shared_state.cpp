#include "dll/shared_state.h"

#include "dll/bl_dll.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bldll {
namespace {

constexpr std::uint32_t StateMagic = 0x424C4431; // "BLD1"
constexpr std::uint32_t FirstHandle = 0x100;
// A holder that stops for longer than this is taken as hung: the caller gives up.
constexpr int LockWaitMs = 2000;
// How long an opener waits for a creator that is still setting the object up.
constexpr int SetUpWaitMs = 1000;

bool alive(int pid)
{
    if (pid <= 0) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

void copy_text(char* to, std::size_t size, std::string_view from)
{
    const std::size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

std::string text_of(const char* from, std::size_t size) { return std::string(from, ::strnlen(from, size)); }

void init_state(SharedState& s)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&s.mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    s.size = sizeof(SharedState);
    s.next_handle = FirstHandle;
    s.next_order = 1;
}

bool wait_until(const auto& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SetUpWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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

StateMap::StateMap()
{
    if (!attach(state_name())) use_private();
}

StateMap::~StateMap()
{
    if (m_shared) ::munmap(m_state, sizeof(SharedState));
    else delete m_state;
}

bool StateMap::attach(const std::string& name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool creator = fd >= 0;
        if (!creator) {
            if (errno != EEXIST) return false;
            fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
            if (fd < 0) {
                if (errno == ENOENT) continue; // removed meanwhile
                return false;
            }
        }
        struct stat st{};
        // Only an object of this user that no one else may open is trusted.
        if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            ::close(fd);
            return false;
        }
        if (creator) {
            ::fchmod(fd, 0600);
            if (::ftruncate(fd, sizeof(SharedState)) != 0) {
                ::close(fd);
                ::shm_unlink(name.c_str());
                return false;
            }
        } else if (!wait_until([&] { return ::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(SharedState)); })) {
            // A creator that died before sizing it: start afresh.
            ::close(fd);
            ::shm_unlink(name.c_str());
            continue;
        }
        void* p = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) return false;
        auto* s = static_cast<SharedState*>(p);
        if (creator) {
            init_state(*s);
            s->ready.store(StateMagic, std::memory_order_release);
        } else if (!wait_until([&] { return s->ready.load(std::memory_order_acquire) == StateMagic; })) {
            ::munmap(p, sizeof(SharedState));
            ::shm_unlink(name.c_str());
            continue;
        }
        if (s->size != sizeof(SharedState)) { // another layout: not ours to use
            ::munmap(p, sizeof(SharedState));
            return false;
        }
        m_state = s;
        m_shared = true;
        return true;
    }
    return false;
}

void StateMap::use_private()
{
    m_state = new SharedState{};
    init_state(*m_state);
    m_shared = false;
}

bool StateMap::lock()
{
    timespec until{};
    ::clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += LockWaitMs / 1000;
    until.tv_nsec += (LockWaitMs % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    const int r = ::pthread_mutex_timedlock(&m_state->mutex, &until);
    if (r == 0) return true;
    if (r == EOWNERDEAD) {
        repair(*m_state);
        ::pthread_mutex_consistent(&m_state->mutex);
        return true;
    }
    return false;
}

void StateMap::unlock() { ::pthread_mutex_unlock(&m_state->mutex); }

void repair(SharedState& s)
{
    s.buffer[BufferSize - 1] = '\0';
    if (s.next_handle < FirstHandle) s.next_handle = FirstHandle;
    for (WindowEntry& w : s.windows) {
        if (w.handle == 0) continue;
        w.class_name[ClassNameSize - 1] = '\0';
        w.endpoint[EndpointSize - 1] = '\0';
        if (!alive(w.pid)) w.handle = 0;
    }
}

std::uint32_t registry_add(SharedState& s, std::string_view class_name, int pid, std::string_view endpoint)
{
    if (class_name.size() >= ClassNameSize || endpoint.size() >= EndpointSize) return 0;
    WindowEntry* slot = nullptr;
    for (WindowEntry& w : s.windows) {
        if (w.handle != 0 && !alive(w.pid)) w.handle = 0;
        if (w.handle == 0 && !slot) slot = &w;
    }
    if (!slot) return 0;
    std::uint32_t handle = s.next_handle++;
    if (handle < FirstHandle) handle = s.next_handle = FirstHandle; // wrapped
    slot->handle = handle;
    slot->pid = pid;
    slot->order = s.next_order++;
    copy_text(slot->class_name, ClassNameSize, class_name);
    copy_text(slot->endpoint, EndpointSize, endpoint);
    return handle;
}

void registry_remove(SharedState& s, std::uint32_t handle)
{
    for (WindowEntry& w : s.windows)
        if (w.handle == handle) w.handle = 0;
}

std::optional<Peer> registry_lookup(SharedState& s, std::uint32_t handle)
{
    if (handle == 0) return std::nullopt;
    for (WindowEntry& w : s.windows) {
        if (w.handle != handle) continue;
        if (!alive(w.pid)) {
            w.handle = 0;
            return std::nullopt;
        }
        return Peer{w.handle, w.pid, text_of(w.class_name, ClassNameSize), text_of(w.endpoint, EndpointSize)};
    }
    return std::nullopt;
}

std::uint32_t registry_find(SharedState& s, std::string_view class_name, std::uint32_t skip)
{
    // A linear scan: 64 slots are fewer than an index would save.
    for (;;) {
        WindowEntry* best = nullptr;
        for (WindowEntry& w : s.windows) {
            if (w.handle == 0 || w.handle == skip) continue;
            if (class_name != std::string_view(w.class_name, ::strnlen(w.class_name, ClassNameSize))) continue;
            if (!best || w.order > best->order) best = &w;
        }
        if (!best) return 0;
        if (alive(best->pid)) return best->handle;
        best->handle = 0; // its program has gone: drop it and look again
    }
}

std::vector<Peer> registry_list(SharedState& s)
{
    std::vector<Peer> list;
    for (WindowEntry& w : s.windows) {
        if (w.handle == 0) continue;
        if (!alive(w.pid)) {
            w.handle = 0;
            continue;
        }
        list.push_back({w.handle, w.pid, text_of(w.class_name, ClassNameSize), text_of(w.endpoint, EndpointSize)});
    }
    std::sort(list.begin(), list.end(), [&](const Peer& a, const Peer& b) { return a.handle > b.handle; });
    return list;
}

} // namespace bldll
