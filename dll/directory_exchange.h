// The directory exchange (905): the directory a message carries and the one the handler
// stores with DIRDLLCOPY, which travels back in the answer, kept per thread so that
// exchanges that cross never read each other's directory.
#pragma once
#include "dll/bl_dll.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dll {

// The exchange a handler is answering on this thread: the directory the request carried and
// the one the handler stores with DIRDLLCOPY, which travels back in the answer.
struct Exchange {
    std::optional<std::string> request;
    std::optional<std::string> reply;
};

// Runs a window's handler for a message, with the directory the message carries; the
// directory the handler stores travels back in the answer.
std::int32_t run_handler(const Handler& handler, const Message& m, Exchange& ex);

// The directory a message hands over: with the directory exchange's "take this directory"
// (905, lParam not 0), the one this thread stored last, whole.
std::optional<std::string> carried_text(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);

// The directory the last answered exchange of this thread brought back: the next
// DIRDLLCOPY read on this thread gives it, whatever other exchanges stored meanwhile.
void set_answered(std::optional<std::string> text);

// What a DIRDLLCOPY read on this thread gives instead of the shared buffer: inside the
// handling of an exchange the directory it carries, right after an answered exchange the
// directory its answer brought; nothing otherwise. The answered directory is used up.
std::optional<std::string> take_exchanged_directory();

// A DIRDLLCOPY store on this thread: the whole text travels with the exchange being
// answered (or the next one this thread starts).
void store_exchanged_directory(const std::string& whole);

} // namespace dll
