// Where the shared items of a user's session live: the name of their shared-memory object and
// the record of the name in use, kept in the session's private directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dll {

constexpr std::size_t SessionNameLimit = 40; // characters of a $BAYLARK_SESSION value

// "" for the user's own session, else the usable $BAYLARK_SESSION value ("-unusable" for one
// that cannot be used: a set of its own, which no usable value names).
std::string session_suffix();
// The name used when no other is recorded: /baylark-UID[-SESSION].
std::string state_name();
// A fresh name beside the usual one, for when another user holds that.
std::string random_state_name();
// Whether name is one this system gives its objects (a recorded name is never trusted further).
bool valid_state_name(std::string_view name);

// Where the recorded name is kept, in the private directory.
std::string state_record_path();
// The recorded name; nothing when there is no record or it is not a sound one of this user's.
std::optional<std::string> read_record(const std::string& path);
// Records name, replacing the record at once (never half written).
bool write_record(const std::string& path, const std::string& name);

// A word from the system's randomness (names, generations).
std::uint32_t random_word();

} // namespace dll
