/*
 * Keeps a table of windows, a text buffer and a few counters in one shared-memory object that
 * processes of the same user read and change. StateMap::attach finds or makes the object; items()
 * checks its header on each access and attaches afresh when it is damaged. Writers go through
 * locked or try_locked, which set a lock word naming the holder, and then call the registry and
 * buffer functions. Readers take no lock: they copy, then compare a sequence count and try again
 * if it moved. When nothing can be shared, the same code runs on a private copy.
 */
#include "dll/shared_state.h"

#include "dll/bl_dll.h"
#include "dll/endpoint.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bldll {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t StateMagic = 0x424C4432; // "BLD2"
constexpr std::uint32_t StateVersion = 2;
constexpr std::uint32_t FirstHandle = 0x100;
// A writer waits this long for the lock; then the call fails.
constexpr auto LockWait = std::chrono::milliseconds(100);
// How long a process waits for another that is making or replacing the object.
constexpr auto SetUpWait = std::chrono::milliseconds(1000);
// Tries of a reader to find an entry or the buffer not being written at that moment.
constexpr int ReadTries = 32;
// Room for the 100 characters that valid_name allows and the newline that write_record adds.
constexpr std::size_t RecordLimit = 128;

// Set when the lock is taken and used by unlock. There is one word per thread, so locked must not
// be nested: the inner call would wait for its own process and fail.
thread_local std::uint64_t t_held = 0; // the lock word this thread holds

bool alive(int pid)
{
    // kill reads 0 and negative numbers as process groups, so they are refused first.
    if (pid <= 0) return false;
    // Signal 0 sends nothing and only tests for the process; EPERM means that it exists but
    // belongs to someone else.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::uint32_t header_check(const StateHeader& h)
{
    std::uint32_t x = 2166136261u;
    // The check field itself is left out, so the hash can be computed before that field is filled
    // in.
    for (std::uint32_t w : {h.magic, h.version, h.size, h.generation}) {
        for (int k = 0; k < 4; ++k) {
            x ^= (w >> (8 * k)) & 0xFF;
            x *= 16777619u;
        }
    }
    return x;
}

bool header_sound(const StateHeader& h)
{
    // The size ties the object to this layout: a build with, say, another MaxWindows does not
    // accept it even under the same version.
    return h.magic == StateMagic && h.version == StateVersion && h.size == sizeof(SharedState) &&
           h.check == header_check(h);
}

// The lock word: pid in the high half, then a count of this process's acquisitions and a
// check, so that bytes written over it by mistake are never taken for a holder.
std::uint16_t word_check(std::uint32_t pid, std::uint16_t count)
{
    std::uint32_t x = pid * 2654435761u ^ (static_cast<std::uint32_t>(count) * 40503u);
    return static_cast<std::uint16_t>((x >> 16) ^ x ^ 0xB1D1);
}

std::uint64_t lock_word(std::uint32_t pid, std::uint16_t count)
{
    // Pid 4242 with count 3 gives 4242 in the upper 32 bits, 3 in bits 16 to 31 and the check in
    // the low 16. A real pid is above 0, so the word cannot be 0, which means a free lock.
    return (static_cast<std::uint64_t>(pid) << 32) | (static_cast<std::uint64_t>(count) << 16) | word_check(pid, count);
}

int holder_of(std::uint64_t word) { return static_cast<int>(word >> 32); }

bool word_sound(std::uint64_t word)
{
    const auto pid = static_cast<std::uint32_t>(word >> 32);
    const auto count = static_cast<std::uint16_t>(word >> 16);
    // A pid of 0, or of 8388608 and more, is refused even if the check agrees.
    return pid > 0 && pid < (1u << 23) && static_cast<std::uint16_t>(word) == word_check(pid, count);
}

// True when the process has the object mapped; a pid used again by an unrelated program
// does not. Unknown (another user's process, no /proc): assumed so.
bool maps_object(int pid, const std::string& name)
{
    // The private copy has no name to look for, so its holder is believed.
    if (name.empty()) return true;
    const std::string path = "/proc/" + std::to_string(pid) + "/maps";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return true;
    // Linux lists a mapped shared-memory object under /dev/shm, at the end of the line after
    // addresses and permissions; hence the comparison from the end.
    const std::string wanted = "/dev/shm" + name;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        std::string_view l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.remove_suffix(1);
        // An object whose name was unlinked stays mapped and gets this ten-character ending, so
        // its holder still counts.
        if (l.ends_with(" (deleted)")) l.remove_suffix(10);
        found = l.size() >= wanted.size() && l.substr(l.size() - wanted.size()) == wanted;
    }
    std::fclose(f);
    return found;
}

std::uint32_t random_word()
{
    std::uint32_t x = 0;
    // With fewer than four random bytes delivered, the clock and the pid stand in.
    if (::getrandom(&x, sizeof x, 0) != sizeof x)
        x = static_cast<std::uint32_t>(Clock::now().time_since_epoch().count()) ^ static_cast<std::uint32_t>(::getpid());
    return x;
}

void init_state(SharedState& s)
{
    // Fields not set here rely on the memory being zero already: ftruncate gives that for a new
    // object, and the value-initialised SharedState for a private one.
    s.next_handle.store(FirstHandle);
    s.next_order.store(1);
    // Setting the lowest bit keeps the generation from being 0.
    StateHeader h{StateMagic, StateVersion, sizeof(SharedState), random_word() | 1, 0};
    h.check = header_check(h);
    // The header comes last: an object is taken as sound only once everything else is set.
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(&s.header, &h, sizeof h);
}

// Takes a snapshot without the lock: the count must be even before the copy and unchanged after
// it, or the copy may mix old and new fields and is taken again. False means a free slot as well
// as one that could not be read in 32 tries.
bool read_fields(const WindowEntry& e, WindowFields& out)
{
    for (int i = 0; i < ReadTries; ++i) {
        const std::uint32_t a = e.seq.load(std::memory_order_acquire);
        if (a & 1) {
            ::sched_yield();
            continue;
        }
        std::memcpy(&out, &e.fields, sizeof out);
        // Keeps the second look at the count from moving ahead of the copy.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (e.seq.load(std::memory_order_relaxed) == a) {
            // The terminators are set in the copy, so later string reads end inside the arrays
            // whatever the shared bytes hold.
            out.class_name[ClassNameSize - 1] = '\0';
            out.endpoint[EndpointSize - 1] = '\0';
            return out.handle != 0 && out.pid > 0;
        }
    }
    return false; // being written by a stopped or dead writer: not there for now
}

// From an even count of 6, the count is 7 while fn changes the fields and 8 afterwards, so a
// reader that overlaps sees an odd or a changed value. The caller must hold the writers' lock: two
// writers at once could make the count even in mid-change.
template <typename Fn> void write_entry(WindowEntry& e, Fn&& fn)
{
    e.seq.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    fn(e.fields);
    e.seq.fetch_add(1, std::memory_order_release);
}

void clear_entry(WindowEntry& e)
{
    write_entry(e, [](WindowFields& f) { std::memset(&f, 0, sizeof f); });
}

void copy_text(char* to, std::size_t size, std::string_view from)
{
    // One byte is kept for the terminator: 40 characters into a 32-byte field leave 31. The rest
    // is zeroed, so nothing of an earlier, longer text remains.
    const std::size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    std::memset(to + n, 0, size - n);
}

std::string text_of(const char* from, std::size_t size) { return std::string(from, ::strnlen(from, size)); }

Peer peer_of(const WindowFields& f)
{
    return Peer{f.handle, f.pid, text_of(f.class_name, ClassNameSize), text_of(f.endpoint, EndpointSize)};
}

bool valid_name(std::string_view name)
{
    // The record's content goes to shm_open and shm_unlink, so only names with the expected prefix
    // pass. The check below starts at the second character, which allows no further slash.
    if (name.size() < 2 || name.size() > 100 || name.rfind("/baylark-", 0) != 0) return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

std::optional<std::string> read_record(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO at this path from blocking the open, and O_NOFOLLOW refuses a
    // symbolic link; fstat then admits only a regular file of this user.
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
    if (!valid_name(name)) return std::nullopt;
    return name;
}

bool write_record(const std::string& path, const std::string& name)
{
    // The text goes to a file of this process's own and is then renamed over the record, so a
    // reader finds the old name or the new one, not half of one.
    const std::string tmp = path + "." + std::to_string(::getpid()) + ".new";
    ::unlink(tmp.c_str());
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

enum class Open { Sound, Missing, Foreign, Damaged, Failed };

// Sets state only when it returns Sound; the mapping is then left in place for the caller. The
// other results tell attach whether to unlink the object or to choose another name.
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
    // The size is compared before mapping, because touching pages past the end of a shorter object
    // raises SIGBUS. An object just created and not yet sized also counts as Damaged, so attach
    // unlinks one only with the set-up lock held.
    if (st.st_size != static_cast<off_t>(sizeof(SharedState))) {
        ::close(fd);
        return Open::Damaged;
    }
    void* p = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return Open::Failed;
    auto* s = static_cast<SharedState*>(p);
    if (!header_sound(s->header)) {
        ::munmap(p, sizeof(SharedState));
        return Open::Damaged;
    }
    state = s;
    return Open::Sound;
}

enum class Make { Made, Exists, Failed };

Make make_object(const std::string& name, SharedState*& state)
{
    // O_EXCL ensures that init_state runs on a new object and not over one that others are using.
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? Make::Exists : Make::Failed;
    ::fchmod(fd, 0600);
    // Growing the object from nothing fills it with zeros, which init_state depends on. On failure
    // the name is removed again, so that no unsized object stays behind.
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

// Serialises making and replacing the object among this user's processes (flock: released
// when its holder ends, however it ends).
class SetUpLock {
public:
    explicit SetUpLock(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) return;
        const auto deadline = Clock::now() + SetUpWait;
        // flock has no time limit of its own, so the lock is tried without blocking about every
        // millisecond until SetUpWait has passed. An error other than a busy lock or an
        // interrupted call ends the wait at once.
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() > deadline) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~SetUpLock()
    {
        // Closing the descriptor releases the lock.
        if (m_fd >= 0) ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::string random_suffix()
{
    // Eight hex digits and the terminator.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", random_word());
    return hex;
}

} // namespace

// An empty result means that the value can be used; an unset or empty variable counts as such.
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
    // User 1000 gets /baylark-1000, or /baylark-1000-test with the session "test". The longest
    // case, a ten-digit uid, a 40-character session and a random suffix, has 69 characters and
    // stays within the 100 of valid_name.
    std::string name = "/baylark-" + std::to_string(::geteuid());
    if (std::string s = session_suffix(); !s.empty()) name += "-" + s;
    return name;
}

std::string state_record_path() { return runtime_directory() + "/state"; }

StateMap::StateMap() { attach(); }

// Sets m_state, m_shared and m_name together. The recorded object is tried without the set-up
// lock, then again under it; failing that, a new object is made and recorded, and the last resort
// is a private copy. items() holds m_attach around this call.
void StateMap::attach()
{
    SharedState* state = nullptr;
    std::string name;
    const std::string dir = runtime_directory();
    if (prepare_runtime_directory(dir)) {
        const std::string record = dir + "/state";
        for (int attempt = 0; attempt < 3 && !state; ++attempt) {
            // The usual case: the object exists and is sound, so no process has to queue for the
            // set-up lock.
            if (auto recorded = read_record(record); recorded && open_object(*recorded, state) == Open::Sound) {
                name = *recorded;
                break;
            }
            const SetUpLock guard(dir + "/state.lock");
            // Without the set-up lock nothing may be made or unlinked, so this process goes on
            // with a private copy.
            if (!guard.held()) break;
            // Another process may have made it meanwhile.
            if (auto recorded = read_record(record)) {
                // A recorded object that is missing, foreign or cannot be opened is left alone; a
                // new one is made below and its name replaces the record.
                const Open o = open_object(*recorded, state);
                if (o == Open::Sound) {
                    name = *recorded;
                    break;
                }
                if (o == Open::Damaged) ::shm_unlink(recorded->c_str()); // replaced, never trusted
            }
            // A fresh object: the usual name first; a random one when someone else holds it.
            std::string fresh = state_name();
            // A pass ends with a new object, or with a sound one found under the name, which is
            // adopted. A damaged one is unlinked and the same name tried again; for other
            // obstacles a suffix is added, as in /baylark-1000-0a1b2c3d.
            for (int k = 0; k < 8 && !state; ++k) {
                const Make m = make_object(fresh, state);
                // Leaves only this inner loop; the outer one may still start another attempt.
                if (m == Make::Failed) break;
                if (m == Make::Exists) {
                    const Open o = open_object(fresh, state);
                    if (o == Open::Damaged) {
                        ::shm_unlink(fresh.c_str());
                        continue;
                    }
                    if (o != Open::Sound) {
                        fresh = state_name() + "-" + random_suffix();
                        continue;
                    }
                }
            }
            // Other processes find the object through the record, so one that cannot be recorded
            // is not used for sharing.
            if (state && !write_record(record, fresh)) {
                ::munmap(state, sizeof(SharedState));
                state = nullptr;
                break;
            }
            if (state) name = fresh;
        }
    }
    m_shared = state != nullptr;
    if (!state) {
        // Nothing shared can be had: this process keeps its items to itself.
        state = new SharedState{};
        // The private copy gets a sound header too; otherwise items() would attach again on each
        // call.
        init_state(*state);
    }
    m_name = m_shared ? name : std::string();
    // A replaced mapping is kept: another thread may still be reading from it.
    m_state.store(state, std::memory_order_release);
}

SharedState& StateMap::items()
{
    SharedState* s = m_state.load(std::memory_order_acquire);
    // The whole header is checked on each call, so damage done by any process is noticed at the
    // next access.
    if (header_sound(s->header)) return *s;
    std::function<void(SharedState&)> replaced;
    {
        std::lock_guard g(m_attach);
        s = m_state.load(std::memory_order_acquire);
        // Another thread may have replaced the object while this one waited for m_attach.
        if (header_sound(s->header)) return *s;
        attach();
        s = m_state.load(std::memory_order_acquire);
        // The callback is copied here and run after the mutex is released: it may use this
        // StateMap, and object_name, on_replaced and a timed-out lock all take m_attach, which is
        // not recursive.
        replaced = m_replaced;
    }
    if (replaced) replaced(*s);
    return *s;
}

std::string StateMap::object_name()
{
    // Must come before the guard, since items() may take m_attach itself. It also makes the name
    // returned that of an object just found sound.
    items();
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

bool StateMap::try_lock(SharedState& s)
{
    // The count gives each try a word of its own, so m_stuck can tell one holding from the next;
    // it repeats after 65536 tries.
    const std::uint64_t mine = lock_word(static_cast<std::uint32_t>(::getpid()), static_cast<std::uint16_t>(++m_count));
    std::uint64_t w = 0;
    // Succeeds only on a free lock. The word of an ended holder is left for lock to take over,
    // since that calls for repair as well.
    if (s.lock.compare_exchange_strong(w, mine, std::memory_order_acquire)) {
        t_held = mine;
        return true;
    }
    return false;
}

// Yields for 16 rounds, then sleeps 100 microseconds a round until LockWait has passed. Each way
// of getting the lock swaps against the exact word just read, so of several waiters only one wins
// and the others look again.
bool StateMap::lock(SharedState& s)
{
    const std::uint64_t mine = lock_word(static_cast<std::uint32_t>(::getpid()), static_cast<std::uint16_t>(++m_count));
    const auto start = Clock::now();
    for (int round = 0;; ++round) {
        std::uint64_t w = s.lock.load(std::memory_order_relaxed);
        if (w == 0) {
            if (s.lock.compare_exchange_weak(w, mine, std::memory_order_acquire)) {
                t_held = mine;
                // The lock has moved on, so the holding that was waited for in vain is forgotten.
                m_stuck.store(0, std::memory_order_relaxed);
                return true;
            }
            continue;
        }
        // Bytes that no holder writes, or a holder that has ended: the lock is taken over and
        // what the holder may have left half done is put right.
        const bool stuck = w == m_stuck.load(std::memory_order_relaxed);
        // A word that fails its check is taken over at once. Whether the holder lives is asked
        // only after 16 rounds or for a known stuck word, which spares short waits a system call.
        const bool taken_over = !word_sound(w) || ((round >= 16 || stuck) && !alive(holder_of(w)));
        if (taken_over) {
            if (s.lock.compare_exchange_strong(w, mine, std::memory_order_acquire)) {
                t_held = mine;
                m_stuck.store(0, std::memory_order_relaxed);
                repair(s);
                return true;
            }
            continue;
        }
        // The same holding a call of ours already waited for in vain: fail at once.
        if (stuck) return false;
        if (round < 16) {
            ::sched_yield();
            continue;
        }
        if (Clock::now() - start >= LockWait) {
            // A pid given to an unrelated program after the holder ended holds nothing.
            std::string name;
            {
                std::lock_guard g(m_attach);
                name = m_name;
            }
            // Reading the holder's maps is slow, so it is left until the wait has run out.
            if (!maps_object(holder_of(w), name)) {
                if (s.lock.compare_exchange_strong(w, mine, std::memory_order_acquire)) {
                    t_held = mine;
                    repair(s);
                    return true;
                }
                continue;
            }
            // Later calls that meet this same word fail without waiting; a new holding has another
            // word and gets the full wait again.
            m_stuck.store(w, std::memory_order_relaxed);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void StateMap::unlock(SharedState& s)
{
    // The swap frees the lock only if it still holds this thread's word, so a lock taken over in
    // the meantime stays with its new holder.
    std::uint64_t mine = t_held;
    t_held = 0;
    s.lock.compare_exchange_strong(mine, 0, std::memory_order_release);
}

void repair(SharedState& s)
{
    if (s.next_handle.load() < FirstHandle) s.next_handle.store(FirstHandle);
    for (BufferCopy& b : s.buffer) {
        // A count left odd would make readers of this copy give up, so it is stepped to even. The
        // text may be half written, but buffer_write fills the copy that is not shown.
        if (b.seq.load() & 1) b.seq.fetch_add(1);
        b.text[BufferSize - 1] = '\0';
    }
    s.buffer_shown.store(s.buffer_shown.load() & 1);
    for (WindowEntry& w : s.windows)
        if (w.seq.load() & 1) clear_entry(w); // its writer ended halfway
}

std::uint32_t registry_add(SharedState& s, std::string_view class_name, int pid, std::string_view endpoint,
                           std::uint32_t wanted)
{
    // Names too long for their field are refused, not cut: at most 31 characters for the class and
    // 107 for the endpoint.
    if (class_name.empty() || class_name.size() >= ClassNameSize || endpoint.size() >= EndpointSize) return 0;
    WindowEntry* slot = nullptr;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        const bool used = read_fields(w, f);
        if (!used && (w.seq.load() & 1)) clear_entry(w); // no writer but us: a leftover
        // A handle asked for again must not appear twice in the table.
        if (used && wanted != 0 && f.handle == wanted) return 0;
        // Entries of ended processes are cleared along the way, and the first slot so freed can
        // serve the new window.
        if (used && !alive(f.pid)) {
            clear_entry(w);
            if (!slot) slot = &w;
            continue;
        }
        if (!used && !slot) slot = &w;
    }
    // All 64 slots belong to live processes.
    if (!slot) return 0;
    std::uint32_t handle = wanted;
    if (handle == 0) {
        handle = s.next_handle.fetch_add(1);
        // After 0xFFFFFFFF the counter returns to 0, the mark of a free slot; the window then gets
        // 0x100 and the counter goes on from 0x101.
        if (handle < FirstHandle) { // wrapped, or damaged
            handle = FirstHandle;
            s.next_handle.store(FirstHandle + 1);
        }
    }
    // Drawn afresh even for a handle used again, so registry_find ranks the window as the newest.
    const std::uint64_t order = s.next_order.fetch_add(1);
    write_entry(*slot, [&](WindowFields& f) {
        f.handle = handle;
        f.pid = pid;
        f.order = order;
        copy_text(f.class_name, ClassNameSize, class_name);
        copy_text(f.endpoint, EndpointSize, endpoint);
    });
    return handle;
}

void registry_remove(SharedState& s, std::uint32_t handle)
{
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (read_fields(w, f) && f.handle == handle) clear_entry(w);
    }
}

void registry_drop_dead(SharedState& s)
{
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (read_fields(w, f) && !alive(f.pid)) clear_entry(w);
    }
}

// Changes nothing and needs no lock, so a caller can ask this before taking the lock for
// registry_drop_dead.
bool registry_has_dead(SharedState& s)
{
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (read_fields(w, f) && !alive(f.pid)) return true;
    }
    return false;
}

std::optional<Peer> registry_lookup(SharedState& s, std::uint32_t handle)
{
    if (handle == 0) return std::nullopt;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (!read_fields(w, f) || f.handle != handle) continue;
        // The entry of an ended process is only reported as absent; clearing it would need the
        // lock.
        if (!alive(f.pid)) return std::nullopt;
        return peer_of(f);
    }
    return std::nullopt;
}

// Collects copies of the matching entries first, then tries them from the newest down, so accept
// runs on snapshots and not in the middle of the scan. A skip of 0 leaves nothing out, and the
// result 0 means no match.
std::uint32_t registry_find(SharedState& s, std::string_view class_name, std::uint32_t skip,
                            const std::function<bool(const Peer&)>& accept)
{
    // A linear scan: 64 slots are fewer than an index would save.
    std::vector<WindowFields> matches;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (!read_fields(w, f) || f.handle == skip) continue;
        // The whole name must match, including upper and lower case.
        if (class_name != std::string_view(f.class_name, ::strnlen(f.class_name, ClassNameSize))) continue;
        matches.push_back(f);
    }
    std::sort(matches.begin(), matches.end(), [](const WindowFields& a, const WindowFields& b) { return a.order > b.order; });
    for (const WindowFields& f : matches)
        if (alive(f.pid) && (!accept || accept(peer_of(f)))) return f.handle; // a program that has gone is passed over
    return 0;
}

std::vector<Peer> registry_list(SharedState& s)
{
    std::vector<Peer> list;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (read_fields(w, f) && alive(f.pid)) list.push_back(peer_of(f));
    }
    // Peer does not carry the order field, so the list goes by handle, highest first.
    std::sort(list.begin(), list.end(), [&](const Peer& a, const Peer& b) { return a.handle > b.handle; });
    return list;
}

std::string buffer_read(SharedState& s)
{
    for (int i = 0; i < ReadTries; ++i) {
        // The shown copy is looked up anew in each try, as a writer may have switched meanwhile;
        // the mask keeps the index at 0 or 1 whatever the word holds.
        const BufferCopy& b = s.buffer[s.buffer_shown.load(std::memory_order_acquire) & 1];
        const std::uint32_t a = b.seq.load(std::memory_order_acquire);
        if (a & 1) {
            ::sched_yield();
            continue;
        }
        char text[BufferSize];
        std::memcpy(text, b.text, BufferSize);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (b.seq.load(std::memory_order_relaxed) == a) return text_of(text, BufferSize - 1);
    }
    // After 32 failed tries the result is empty, which a caller cannot tell from an empty buffer.
    return {};
}

void buffer_write(SharedState& s, std::string_view text)
{
    // With copy 0 shown, copy 1 is written, and the other way round, so readers of the shown copy
    // are not disturbed.
    const std::uint32_t next = (s.buffer_shown.load(std::memory_order_relaxed) & 1) ^ 1;
    BufferCopy& b = s.buffer[next];
    b.seq.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // Text beyond 255 characters is cut off.
    copy_text(b.text, BufferSize, text);
    b.seq.fetch_add(1, std::memory_order_release);
    // Switching comes last, with release order, so a reader that sees the new index also sees the
    // finished text.
    s.buffer_shown.store(next, std::memory_order_release);
}

} // namespace bldll
