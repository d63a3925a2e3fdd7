/*
 * Turns drive options into a letter table and builds the file service over it. add_drive_option
 * judges only an option's text; make_file_system finds out whether the directories exist, by
 * passing the table to detect_drives. Given drives replace the profile's drives entirely.
 */
#include "host/drive_options.h"

#include "host/host_services.h"
#include "platform/profile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace host {

bool add_drive_option(std::string_view text, DriveMap& drives, std::string& error)
{
    // At least three characters, so dir below is not empty and dir[0] can be read: "C=" fails
    // here, "C=/" passes.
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
    // A letter given twice keeps its last directory: c=/a and then C=/b leave C as /b.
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

std::unique_ptr<HostFileSystem> make_file_system(platform::Profile& profile, const DriveMap& given,
                                                 std::string& error)
{
    const DriveMap map = given.empty() ? configured_drives(profile, home_directory()) : given;
    std::vector<HostDrive> drives = detect_drives(map);
    // detect_drives drops an unusable directory without an error, so a smaller count is the only
    // sign of one. Drives from the profile may drop out silently.
    if (!given.empty() && drives.size() != given.size()) {
        for (const auto& [letter, dir] : given) {
            bool found = false;
            for (const auto& d : drives) found = found || d.letter == letter;
            if (!found) error = std::string("drive ") + letter + ": no such directory: " + dir;
        }
        return nullptr;
    }
    const char* path = std::getenv("PATH");
    return std::make_unique<HostFileSystem>(std::move(drives), configured_devices(profile), program_directory(),
                                            split_search_path(path ? path : ""));
}

} // namespace host
