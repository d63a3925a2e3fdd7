// The profile file (WIN.INI): sections and keys, letter case ignored.
#pragma once
#include <string>
#include <string_view>

namespace platform {

class Profile {
public:
    virtual ~Profile() = default;
    // The value, or fallback when the section or key is absent.
    virtual std::string get_string(std::string_view section, std::string_view key,
                                   std::string_view fallback) = 0;
    // False when the profile could not be written.
    virtual bool write_string(std::string_view section, std::string_view key,
                              std::string_view value) = 0;
};

// The leading decimal number of the value, as GetProfileInt reads it; fallback when absent
// or not a number.
int get_profile_int(Profile& profile, std::string_view section, std::string_view key, int fallback);

} // namespace platform
