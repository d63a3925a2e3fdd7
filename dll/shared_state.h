// The shared items of BL-DLL: one POSIX shared-memory object per user (and session), found
// through its name recorded in the user's private directory. A header tells a sound object
// from a damaged one; readers take snapshots without any lock (each entry and the buffer
// carry a sequence count); writers hold a short lock that a stopped holder cannot keep
// from anyone for longer than one failed call. This file holds the object's layout and the
// mapping of it into this process.
#pragma once
#include "dll/state_lock.h"
#include "dll/state_object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace dll {

constexpr int MaxWindows = 64;
constexpr std::size_t ClassNameSize = 32;
constexpr std::size_t EndpointSize = 108; // sun_path
constexpr std::size_t BufferSize = 256;
constexpr std::uint32_t FirstHandle = 0x100; // smaller handles are never given

// Identifies a sound object: all four words and their check must agree.
struct StateHeader {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t size;
    std::uint32_t generation; // chosen at random when the object is made
    std::uint32_t check;      // a hash of the four words above
};

struct WindowFields {
    std::uint32_t handle; // 0: free slot
    std::int32_t pid;
    std::uint64_t order; // higher: registered later, so nearer the top
    char class_name[ClassNameSize];
    char endpoint[EndpointSize];
};

struct WindowEntry {
    std::atomic<std::uint32_t> seq; // odd while a writer changes the fields
    WindowFields fields;
};

struct BufferCopy {
    std::atomic<std::uint32_t> seq;
    char text[BufferSize];
};

struct SharedState {
    StateHeader header;
    // The writers' lock: 0 when free, else the holder's pid, a count and a check.
    std::atomic<std::uint64_t> lock;
    std::atomic<std::uint32_t> idle_counter;
    std::atomic<std::uint32_t> notify_window;
    std::atomic<std::uint32_t> notify_flag;
    std::atomic<std::uint32_t> memory_mode;
    std::atomic<std::uint32_t> next_handle;
    std::atomic<std::uint64_t> next_order;
    // The directory buffer in two copies (see shared_buffer.h).
    std::atomic<std::uint32_t> buffer_shown;
    BufferCopy buffer[2];
    WindowEntry windows[MaxWindows];
};

// The mapping of the shared items into this process.
class StateMap {
public:
    StateMap();
    ~StateMap();
    StateMap(const StateMap&) = delete;
    StateMap& operator=(const StateMap&) = delete;

    // The items to read from without a lock; attached at the first call, and a damaged object
    // is replaced first.
    SharedState& items();
    // Runs fn with the writers' lock held; false when it could not be had in time (100 ms;
    // a holder already waited for in vain is not waited for again).
    template <typename Fn> bool locked(Fn&& fn)
    {
        SharedState& s = items();
        if (!m_lock.lock(s, [this] { return object_name_now(); })) return false;
        fn(s);
        m_lock.unlock(s);
        return true;
    }
    // Runs fn with the lock held only when it is free at once (tidying that can wait).
    template <typename Fn> bool try_locked(Fn&& fn)
    {
        SharedState& s = items();
        if (!m_lock.try_lock(s)) return false;
        fn(s);
        m_lock.unlock(s);
        return true;
    }
    // True when the items are shared with other processes (not a private fallback copy).
    bool shared() const { return m_shared; }
    // The name of the shared-memory object in use ("" for the private copy).
    std::string object_name();
    // Called after the items were replaced by a fresh object (own windows are put back).
    void on_replaced(std::function<void(SharedState&)> fn);
    // Told that another program replaced the object: when the one in use is damaged or no
    // longer the recorded one, the recorded one is taken (and own windows put back).
    void look_again();
    // This process leaves the items; the last program to leave removes the object and its
    // record, as a library's data goes when the last program using it ends.
    void detach();
    // In the child of a fork: a claim of its own, so that the parent leaving does not take
    // the child for gone.
    void claim_after_fork();

private:
    void attach();
    // Whether the object in use is still the one to use; expects m_attach held.
    bool still_current() const;
    std::string object_name_now();

    std::mutex m_attach; // guards the members below against two threads re-attaching
    std::atomic<SharedState*> m_state{nullptr};
    bool m_shared = false;
    Mapping m_map; // the object in use (its state also in m_state), when shared
    bool m_detached = false; // after detach nothing is made or replaced any more
    std::string m_name;
    std::function<void(SharedState&)> m_replaced;
    WriterLock m_lock;
};

// Whether a process lives (one of another user counts as living).
bool process_alive(int pid);

// Makes the items consistent again after a holder of the lock ended in the middle.
void repair(SharedState& s);

} // namespace dll
