// The directory buffer of the shared items, in two copies: a writer fills the one not shown,
// then shows it, so a writer stopped halfway leaves the shown copy whole. Reading takes no
// lock; writing expects the writers' lock held.
#pragma once
#include <string>
#include <string_view>

namespace dll {

struct SharedState;

std::string buffer_read(SharedState& s);
void buffer_write(SharedState& s, std::string_view text);
// Puts the copies right after a writer ended in the middle; the lock is held.
void repair_buffer(SharedState& s);

} // namespace dll
