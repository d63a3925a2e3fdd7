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
    // The file's text as last read, with what identifies that version of the file: a lookup
    // reads the file again only when another program (or this one) has changed it.
    struct Version {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long mtime_ns = 0;
        bool operator==(const Version&) const = default;
    };
    const std::string& text();

    std::string m_path;
    bool m_cached = false;
    Version m_version;
    std::string m_text;
};

// $BAYLARK_WININI, else $XDG_CONFIG_HOME/baylark/win.ini, else ~/.config/baylark/win.ini.
std::string default_profile_path();

} // namespace host
