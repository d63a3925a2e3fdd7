// The registry of Baylark's top-level windows in the shared items: class, process and
// endpoint of each. Lookups read without a lock (each entry carries a sequence count, odd
// while it is written); the changes expect the writers' lock held.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dll {

struct SharedState;

// A copy of a registry entry.
struct Peer {
    std::uint32_t handle = 0;
    int pid = 0;
    std::string class_name;
    std::string endpoint;
};

// wanted: a handle to use again (after a replaced object), 0 for the next free one.
std::uint32_t registry_add(SharedState& s, std::string_view class_name, int pid, std::string_view endpoint,
                           std::uint32_t wanted = 0);
void registry_remove(SharedState& s, std::uint32_t handle);
// Drops the entries of processes that have ended.
void registry_drop_dead(SharedState& s);
std::optional<Peer> registry_lookup(SharedState& s, std::uint32_t handle);
// The topmost live window of the class other than skip.
std::uint32_t registry_find(SharedState& s, std::string_view class_name, std::uint32_t skip,
                            const std::function<bool(const Peer&)>& accept = {});
std::vector<Peer> registry_list(SharedState& s);
// True when some entry belongs to a process that has ended (tidying is due).
bool registry_has_dead(SharedState& s);

// Clears the entries a writer that ended left half written; the lock is held.
void repair_registry(SharedState& s);

} // namespace dll
