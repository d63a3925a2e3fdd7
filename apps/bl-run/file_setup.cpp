#include "apps/bl-run/file_setup.h"

#include "apps/bl-run/transcript.h"
#include "browser/entry_text.h"
#include "host/host_services.h"
#include "platform/profile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace blrun {

bool add_drive_option(std::string_view text, host::DriveMap& drives, std::string& error)
{
    if (text.size() < 3 || text[1] != '=') {
        error = "unusable drive (want L=DIR): " + std::string(text);
        return false;
    }
    const char letter = platform::upper_case(text[0]);
    if (letter < 'A' || letter > 'Z') {
        error = "drive letter must be A-Z: " + std::string(text);
        return false;
    }
    const std::string_view dir = text.substr(2);
    if (dir[0] != '/') {
        error = "drive directory must be absolute: " + std::string(text);
        return false;
    }
    drives[letter] = std::string(dir);
    return true;
}

namespace {

std::string home_directory()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

} // namespace

std::unique_ptr<host::HostFileSystem> make_file_system(platform::Profile& profile, const host::DriveMap& given,
                                                       std::string& error)
{
    const host::DriveMap map = given.empty() ? host::configured_drives(profile, home_directory()) : given;
    std::vector<host::HostDrive> drives = host::detect_drives(map);
    if (!given.empty() && drives.size() != given.size()) {
        for (const auto& [letter, dir] : given) {
            bool found = false;
            for (const auto& d : drives) found = found || d.letter == letter;
            if (!found) error = std::string("drive ") + letter + ": no such directory: " + dir;
        }
        return nullptr;
    }
    const char* path = std::getenv("PATH");
    return std::make_unique<host::HostFileSystem>(std::move(drives), host::configured_devices(profile),
                                                  host::program_directory(),
                                                  host::split_search_path(path ? path : ""));
}

void print_listing(browser::Listing& listing, platform::FileSystem& fs, platform::Dialogs& dialogs,
                   const script::IntlSettings& intl, std::ostream& out)
{
    browser::refresh_listing(listing, fs, dialogs, platform::Owner::MainWindow);
    // One write for all the lines: a large directory prints a line per entry.
    std::string text;
    for (std::uint32_t number : listing.index) {
        text += "ENTRY ";
        text += escape(browser::entry_text(listing, listing.records[number], intl));
        text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace blrun
