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

namespace bldll {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t StateMagic = 0x424C4432; // "BLD2"
constexpr std::uint32_t StateVersion = 2;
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
    s.next_handle.store(FirstHandle);
    s.next_order.store(1);
    StateHeader h{StateMagic, StateVersion, sizeof(SharedState), random_word() | 1, 0};
    h.check = header_check(h);
    // The header comes last: an object is taken as sound only once everything else is set.
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(&s.header, &h, sizeof h);
}

Open open_object(const std::string& name, SharedState*& state)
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
    ::close(fd);
    if (p == MAP_FAILED) return Open::Failed;
    auto* s = static_cast<SharedState*>(p);
    if (!header_sound(*s)) {
        ::munmap(p, sizeof(SharedState));
        return Open::Damaged;
    }
    state = s;
    return Open::Sound;
}

Make make_object(const std::string& name, SharedState*& state)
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
    ::close(fd);
    if (p == MAP_FAILED) {
        ::shm_unlink(name.c_str());
        return Make::Failed;
    }
    state = static_cast<SharedState*>(p);
    init_state(*state);
    return Make::Made;
}

SetUpLock::SetUpLock(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) return;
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

} // namespace bldll
