/*
 * Passes one short text between processes through two sequence-counted copies and an index. A
 * writer makes the hidden copy's count odd, fills it, makes the count even and only then moves the
 * index. A reader follows the index and keeps what it copied only if the count was even and has
 * not moved.
 */
#include "dll/shared_buffer.h"

#include "dll/shared_state.h"

#include <algorithm>
#include <cstring>
#include <sched.h>

namespace dll {
namespace {

// Tries of a reader to find the shown copy not being written at that moment.
constexpr int ReadTries = 32;

} // namespace

std::string buffer_read(SharedState& s)
{
    for (int i = 0; i < ReadTries; ++i) {
        const BufferCopy& b = s.buffer[s.buffer_shown.load(std::memory_order_acquire) & 1];
        const std::uint32_t a = b.seq.load(std::memory_order_acquire);
        if (a & 1) {
            ::sched_yield();
            continue;
        }
        char text[BufferSize];
        std::memcpy(text, b.text, BufferSize);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A changed count means a writer reached this copy during the memcpy, so the text may be
        // mixed.
        if (b.seq.load(std::memory_order_relaxed) == a) return std::string(text, ::strnlen(text, BufferSize - 1));
    }
    return {};
}

void buffer_write(SharedState& s, std::string_view text)
{
    // Shown 0 gives 1 and shown 1 gives 0; the mask keeps a damaged index inside the array.
    const std::uint32_t next = (s.buffer_shown.load(std::memory_order_relaxed) & 1) ^ 1;
    BufferCopy& b = s.buffer[next];
    b.seq.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const std::size_t n = std::min(text.size(), BufferSize - 1);
    std::memcpy(b.text, text.data(), n);
    std::memset(b.text + n, 0, BufferSize - n);
    b.seq.fetch_add(1, std::memory_order_release);
    s.buffer_shown.store(next, std::memory_order_release);
}

void repair_buffer(SharedState& s)
{
    for (BufferCopy& b : s.buffer) {
        // Left odd, the count would make readers of this copy use up their tries and return an
        // empty text.
        if (b.seq.load() & 1) b.seq.fetch_add(1);
        b.text[BufferSize - 1] = '\0';
    }
    s.buffer_shown.store(s.buffer_shown.load() & 1);
}

} // namespace dll
