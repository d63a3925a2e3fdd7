// The profile file of the Linux desktop: one INI file, rewritten atomically.
#pragma once
#include "platform/profile.h"

#include <string>

namespace host {

class ProfileFile : public platform::Profile {
public:
    explicit ProfileFile(std::string path) : m_path(std::move(path)) {}
    std::string get_string(std::string_view section, std::string_view key, std::string_view fallback) override;
    bool write_string(std::string_view section, std::string_view key, std::string_view value) override;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// $BAYLARK_WININI, else $XDG_CONFIG_HOME/baylark/win.ini, else ~/.config/baylark/win.ini.
std::string default_profile_path();

} // namespace host
