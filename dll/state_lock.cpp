#include "dll/state_lock.h"

#include "dll/shared_state.h"

#include <chrono>
#include <cstdio>
#include <sched.h>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace dll {
namespace {

using Clock = std::chrono::steady_clock;

// A writer waits this long for the lock; then the call fails.
constexpr auto LockWait = std::chrono::milliseconds(100);
// Tries that only give away the time slice before the wait sleeps between tries.
constexpr int SpinRounds = 16;

thread_local std::uint64_t t_held = 0; // the lock word this thread holds

// The lock word: pid in the high half, then a count of this process's acquisitions and a
// check, so that bytes written over it by mistake are never taken for a holder.
std::uint16_t word_check(std::uint32_t pid, std::uint16_t count)
{
    std::uint32_t x = pid * 2654435761u ^ (static_cast<std::uint32_t>(count) * 40503u);
    return static_cast<std::uint16_t>((x >> 16) ^ x ^ 0xB1D1);
}

std::uint64_t lock_word(std::uint32_t pid, std::uint16_t count)
{
    return (static_cast<std::uint64_t>(pid) << 32) | (static_cast<std::uint64_t>(count) << 16) | word_check(pid, count);
}

int holder_of(std::uint64_t word) { return static_cast<int>(word >> 32); }

bool word_sound(std::uint64_t word)
{
    const auto pid = static_cast<std::uint32_t>(word >> 32);
    const auto count = static_cast<std::uint16_t>(word >> 16);
    return pid > 0 && pid < (1u << 23) && static_cast<std::uint16_t>(word) == word_check(pid, count);
}

// True when the process has the object mapped; a pid used again by an unrelated program
// does not. Unknown (another user's process, no /proc): assumed so.
bool maps_object(int pid, const std::string& name)
{
    if (name.empty()) return true;
    const std::string path = "/proc/" + std::to_string(pid) + "/maps";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return true;
    const std::string wanted = "/dev/shm" + name;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        std::string_view l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.remove_suffix(1);
        if (l.ends_with(" (deleted)")) l.remove_suffix(10);
        found = l.size() >= wanted.size() && l.substr(l.size() - wanted.size()) == wanted;
    }
    std::fclose(f);
    return found;
}

} // namespace

bool WriterLock::take(SharedState& s, std::uint64_t expected, std::uint64_t mine)
{
    if (!s.lock.compare_exchange_strong(expected, mine, std::memory_order_acquire)) return false;
    t_held = mine;
    m_stuck.store(0, std::memory_order_relaxed);
    return true;
}

bool WriterLock::try_lock(SharedState& s)
{
    const std::uint64_t mine = lock_word(static_cast<std::uint32_t>(::getpid()), static_cast<std::uint16_t>(++m_count));
    std::uint64_t w = 0;
    if (s.lock.compare_exchange_strong(w, mine, std::memory_order_acquire)) {
        t_held = mine;
        return true;
    }
    return false;
}

bool WriterLock::lock(SharedState& s, const std::function<std::string()>& object_name)
{
    const std::uint64_t mine = lock_word(static_cast<std::uint32_t>(::getpid()), static_cast<std::uint16_t>(++m_count));
    const auto start = Clock::now();
    for (int round = 0;; ++round) {
        std::uint64_t w = s.lock.load(std::memory_order_relaxed);
        if (w == 0) {
            if (s.lock.compare_exchange_weak(w, mine, std::memory_order_acquire)) {
                t_held = mine;
                m_stuck.store(0, std::memory_order_relaxed);
                return true;
            }
            continue;
        }
        // Bytes that no holder writes, or a holder that has ended: the lock is taken over and
        // what the holder may have left half done is put right.
        const bool stuck = w == m_stuck.load(std::memory_order_relaxed);
        const bool taken_over = !word_sound(w) || ((round >= SpinRounds || stuck) && !process_alive(holder_of(w)));
        if (taken_over) {
            if (take(s, w, mine)) {
                repair(s);
                return true;
            }
            continue;
        }
        // The same holding a call of ours already waited for in vain: fail at once.
        if (stuck) return false;
        if (round < SpinRounds) {
            ::sched_yield();
            continue;
        }
        if (Clock::now() - start >= LockWait) {
            // A pid given to an unrelated program after the holder ended holds nothing.
            if (!maps_object(holder_of(w), object_name())) {
                if (take(s, w, mine)) {
                    repair(s);
                    return true;
                }
                continue;
            }
            m_stuck.store(w, std::memory_order_relaxed);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void WriterLock::unlock(SharedState& s)
{
    std::uint64_t mine = t_held;
    t_held = 0;
    s.lock.compare_exchange_strong(mine, 0, std::memory_order_release);
}

} // namespace dll
