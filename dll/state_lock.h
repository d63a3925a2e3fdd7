// The writers' lock of the shared items: one word in the object holding its holder's pid, a
// count and a check. A holder that ended is taken over (and what it left half done put
// right); one that stopped while holding it costs a writer one failed call after a short
// wait, later calls failing at once until it lets go.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace dll {

struct SharedState;

class WriterLock {
public:
    // False when the lock could not be had in time (100 ms; a holder already waited for in
    // vain is not waited for again). object_name gives the name of the mapped object, asked
    // only when a holder seems stuck.
    bool lock(SharedState& s, const std::function<std::string()>& object_name);
    // Only when the lock is free at once (tidying that can wait).
    bool try_lock(SharedState& s);
    void unlock(SharedState& s);

private:
    bool take(SharedState& s, std::uint64_t expected, std::uint64_t mine);

    // The lock word a wait timed out on: while the lock stays so, calls fail at once.
    std::atomic<std::uint64_t> m_stuck{0};
    std::atomic<std::uint32_t> m_count{0};
};

} // namespace dll
