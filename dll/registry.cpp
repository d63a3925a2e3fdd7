#include "dll/registry.h"

#include "dll/shared_state.h"

#include <algorithm>
#include <cstring>
#include <sched.h>

namespace dll {
namespace {

// Tries of a reader to find an entry not being written at that moment.
constexpr int ReadTries = 32;
// Of those, the tries that find an entry half written: a write is a few stores, so one still
// going after two yields is a writer that stopped, or garbage. Waiting longer would make every
// lookup give away a time slice per try and entry on a busy machine.
constexpr int HalfWrittenTries = 2;

bool read_fields(const WindowEntry& e, WindowFields& out)
{
    int half_written = 0;
    for (int i = 0; i < ReadTries; ++i) {
        const std::uint32_t a = e.seq.load(std::memory_order_acquire);
        if (a & 1) {
            if (++half_written > HalfWrittenTries) break;
            ::sched_yield();
            continue;
        }
        std::memcpy(&out, &e.fields, sizeof out);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (e.seq.load(std::memory_order_relaxed) == a) {
            out.class_name[ClassNameSize - 1] = '\0';
            out.endpoint[EndpointSize - 1] = '\0';
            return out.handle != 0 && out.pid > 0;
        }
    }
    return false; // being written by a stopped or dead writer: not there for now
}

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
    const std::size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    std::memset(to + n, 0, size - n);
}

std::string text_of(const char* from, std::size_t size) { return std::string(from, ::strnlen(from, size)); }

Peer peer_of(const WindowFields& f)
{
    return Peer{f.handle, f.pid, text_of(f.class_name, ClassNameSize), text_of(f.endpoint, EndpointSize)};
}

} // namespace

void repair_registry(SharedState& s)
{
    if (s.next_handle.load() < FirstHandle) s.next_handle.store(FirstHandle);
    for (WindowEntry& w : s.windows)
        if (w.seq.load() & 1) clear_entry(w); // its writer ended halfway
}

std::uint32_t registry_add(SharedState& s, std::string_view class_name, int pid, std::string_view endpoint,
                           std::uint32_t wanted)
{
    if (class_name.empty() || class_name.size() >= ClassNameSize || endpoint.size() >= EndpointSize) return 0;
    WindowEntry* slot = nullptr;
    std::uint32_t used_handles[MaxWindows];
    int used_count = 0;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        const bool used = read_fields(w, f);
        if (!used && (w.seq.load() & 1)) clear_entry(w); // no writer but us: a leftover
        if (used && wanted != 0 && f.handle == wanted) return 0;
        if (used && !process_alive(f.pid)) {
            clear_entry(w);
            if (!slot) slot = &w;
            continue;
        }
        if (used) used_handles[used_count++] = f.handle;
        if (!used && !slot) slot = &w;
    }
    if (!slot) return 0;
    // The next handle that no window holds (one that came over from a replaced object may).
    const auto taken = [&](std::uint32_t h) {
        return std::find(used_handles, used_handles + used_count, h) != used_handles + used_count;
    };
    std::uint32_t handle = wanted;
    while (handle == 0 || (wanted == 0 && taken(handle))) {
        handle = s.next_handle.fetch_add(1);
        if (handle < FirstHandle) { // wrapped, or damaged
            handle = FirstHandle;
            s.next_handle.store(FirstHandle + 1);
        }
    }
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
        if (read_fields(w, f) && !process_alive(f.pid)) clear_entry(w);
    }
}

bool registry_has_dead(SharedState& s)
{
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (read_fields(w, f) && !process_alive(f.pid)) return true;
    }
    return false;
}

std::optional<Peer> registry_lookup(SharedState& s, std::uint32_t handle)
{
    if (handle == 0) return std::nullopt;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (!read_fields(w, f) || f.handle != handle) continue;
        if (!process_alive(f.pid)) return std::nullopt;
        return peer_of(f);
    }
    return std::nullopt;
}

std::uint32_t registry_find(SharedState& s, std::string_view class_name, std::uint32_t skip,
                            const std::function<bool(const Peer&)>& accept)
{
    // A linear scan: 64 slots are fewer than an index would save.
    std::vector<WindowFields> matches;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (!read_fields(w, f) || f.handle == skip) continue;
        if (class_name != std::string_view(f.class_name, ::strnlen(f.class_name, ClassNameSize))) continue;
        matches.push_back(f);
    }
    std::sort(matches.begin(), matches.end(), [](const WindowFields& a, const WindowFields& b) { return a.order > b.order; });
    for (const WindowFields& f : matches)
        if (process_alive(f.pid) && (!accept || accept(peer_of(f)))) return f.handle; // a program that has gone is passed over
    return 0;
}

std::vector<Peer> registry_list(SharedState& s)
{
    std::vector<Peer> list;
    for (WindowEntry& w : s.windows) {
        WindowFields f{};
        if (read_fields(w, f) && process_alive(f.pid)) list.push_back(peer_of(f));
    }
    std::sort(list.begin(), list.end(), [&](const Peer& a, const Peer& b) { return a.handle > b.handle; });
    return list;
}

} // namespace dll
