// The shared items of BL-DLL: one POSIX shared-memory object per user (and session), guarded
// by a robust process-shared mutex, holding the buffer, the counters and the window registry.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bldll {

constexpr int MaxWindows = 64;
constexpr std::size_t ClassNameSize = 32;
constexpr std::size_t EndpointSize = 108; // sun_path
constexpr std::size_t BufferSize = 256;

struct WindowEntry {
    std::uint32_t handle; // 0: free slot
    std::int32_t pid;
    std::uint64_t order; // higher: registered later, so nearer the top
    char class_name[ClassNameSize];
    char endpoint[EndpointSize];
};

struct SharedState {
    std::atomic<std::uint32_t> ready; // StateMagic once the creator has set everything up
    std::uint32_t size;
    pthread_mutex_t mutex;
    char buffer[BufferSize];
    std::uint32_t idle_counter;
    std::uint32_t notify_window;
    std::uint16_t notify_flag;
    std::uint16_t memory_mode;
    std::uint32_t next_handle;
    std::uint64_t next_order;
    WindowEntry windows[MaxWindows];
};

// A copy of a registry entry, taken under the lock.
struct Peer {
    std::uint32_t handle = 0;
    int pid = 0;
    std::string class_name;
    std::string endpoint;
};

// The mapping of the shared items into this process.
class StateMap {
public:
    StateMap();
    ~StateMap();
    StateMap(const StateMap&) = delete;
    StateMap& operator=(const StateMap&) = delete;

    // Runs fn with the items locked; false when the lock could not be had in time.
    template <typename Fn> bool locked(Fn&& fn)
    {
        if (!lock()) return false;
        fn(*m_state);
        unlock();
        return true;
    }
    // True when the items are shared with other processes (not a private fallback copy).
    bool shared() const { return m_shared; }

private:
    bool lock();
    void unlock();
    bool attach(const std::string& name);
    void use_private();

    SharedState* m_state = nullptr;
    bool m_shared = false;
};

// Registry operations; each expects the items locked.
std::uint32_t registry_add(SharedState& s, std::string_view class_name, int pid, std::string_view endpoint);
void registry_remove(SharedState& s, std::uint32_t handle);
std::optional<Peer> registry_lookup(SharedState& s, std::uint32_t handle);
// The topmost live window of the class other than skip; dead processes' entries are dropped.
std::uint32_t registry_find(SharedState& s, std::string_view class_name, std::uint32_t skip);
std::vector<Peer> registry_list(SharedState& s);
// Makes the items consistent again after a holder of the lock died.
void repair(SharedState& s);

std::string state_name();
std::string session_suffix();
constexpr std::size_t SessionNameLimit = 40; // characters of a $BAYLARK_SESSION value

} // namespace bldll
