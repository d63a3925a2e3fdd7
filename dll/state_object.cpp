#include "dll/state_object.h"

#include "dll/shared_state.h"
#include "dll/state_record.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dll {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t StateMagic = 0x424C4432; // "BLD2"
constexpr std::uint32_t StateVersion = 2;
// Where a fresh object's handles may start: below 2^30, so that handles stay positive
// 32-bit numbers for a long time.
constexpr std::uint32_t HandleStarts = 1u << 30;
// How long a process waits for another that is making or replacing the object.
constexpr auto SetUpWait = std::chrono::milliseconds(1000);

std::uint32_t header_check(const StateHeader& h)
{
    std::uint32_t x = 2166136261u;
    for (std::uint32_t w : {h.magic, h.version, h.size, h.generation}) {
        for (int k = 0; k < 4; ++k) {
            x ^= (w >> (8 * k)) & 0xFF;
            x *= 16777619u;
        }
    }
    return x;
}

} // namespace

bool header_sound(const SharedState& s)
{
    const StateHeader& h = s.header;
    return h.magic == StateMagic && h.version == StateVersion && h.size == sizeof(SharedState) &&
           h.check == header_check(h);
}

void init_state(SharedState& s)
{
    // Handles start at a random place, so that those of programs coming over from a replaced
    // object (they keep theirs) do not meet the ones the fresh object gives meanwhile.
    s.next_handle.store(FirstHandle + random_word() % HandleStarts);
    s.next_order.store(1);
    StateHeader h{StateMagic, StateVersion, sizeof(SharedState), random_word() | 1, 0};
    h.check = header_check(h);
    // The header comes last: an object is taken as sound only once everything else is set.
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(&s.header, &h, sizeof h);
}

namespace {

// Takes the claim and records which object it is; false when the last program is removing
// the object at this moment (it holds the claim alone until it has spoilt the header).
bool claim(Mapping& m)
{
    struct stat st{};
    if (::flock(m.fd, LOCK_SH | LOCK_NB) != 0 || ::fstat(m.fd, &st) != 0) return false;
    m.device = static_cast<unsigned long long>(st.st_dev);
    m.inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

} // namespace

Open open_object(const std::string& name, Mapping& out)
{
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return errno == ENOENT ? Open::Missing : errno == EACCES ? Open::Foreign : Open::Failed;
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Open::Failed;
    }
    // Only an object of this user that no one else may open is trusted.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        return Open::Foreign;
    }
    if (st.st_size != static_cast<off_t>(sizeof(SharedState))) {
        ::close(fd);
        return Open::Damaged;
    }
    void* p = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return Open::Failed;
    }
    Mapping m{static_cast<SharedState*>(p), fd};
    if (!header_sound(*m.state)) {
        release(m);
        return Open::Damaged;
    }
    // The header is looked at again once the claim is held: a program that removed the
    // object meanwhile spoilt it first.
    if (!claim(m) || !header_sound(*m.state)) {
        release(m);
        return Open::Failed;
    }
    out = m;
    return Open::Sound;
}

Make make_object(const std::string& name, Mapping& out)
{
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? Make::Exists : Make::Failed;
    ::fchmod(fd, 0600);
    if (::ftruncate(fd, sizeof(SharedState)) != 0) {
        ::close(fd);
        ::shm_unlink(name.c_str());
        return Make::Failed;
    }
    void* p = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        ::shm_unlink(name.c_str());
        return Make::Failed;
    }
    Mapping m{static_cast<SharedState*>(p), fd};
    if (!claim(m)) {
        release(m);
        ::shm_unlink(name.c_str());
        return Make::Failed;
    }
    init_state(*m.state);
    out = m;
    return Make::Made;
}

bool is_object(const std::string& name, const Mapping& m)
{
    const int fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st{};
    const bool same = ::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_dev) == m.device &&
                      static_cast<unsigned long long>(st.st_ino) == m.inode;
    ::close(fd);
    return same;
}

bool last_claim(const Mapping& m) { return m.fd >= 0 && ::flock(m.fd, LOCK_EX | LOCK_NB) == 0; }

void retire_object(SharedState& s)
{
    StateHeader h{};
    std::memcpy(&h, &s.header, sizeof h);
    h.magic = 0;
    std::memcpy(&s.header, &h, sizeof h);
    std::atomic_thread_fence(std::memory_order_release);
}

void release(Mapping& m)
{
    if (m.state) ::munmap(m.state, sizeof(SharedState));
    if (m.fd >= 0) ::close(m.fd);
    m = Mapping{};
}

SetUpLock::SetUpLock(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_gone = errno == ENOENT;
        return;
    }
    const auto deadline = Clock::now() + SetUpWait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() > deadline) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

SetUpLock::~SetUpLock()
{
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace dll
