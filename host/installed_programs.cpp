/*
 * Finds the desktop entries below the applications directories and turns them into a menu's list
 * of programs, and chooses the terminal and editor for a starter menu. application_places()
 * gathers the search lists from the environment, and read_installed_programs() uses them in two
 * passes: the first settles which file decides each identifier, the second reads, filters and
 * converts those files. An entry that fails a step is skipped and the rest go on.
 * find_executable() serves both the TryExec test and the choice of tools.
 */
#include "host/installed_programs.h"

#include "host/desktop_entry.h"
#include "host/host_names.h"
#include "host/xdg_directories.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

namespace fs = std::filesystem;

// A desktop entry is a few kilobytes; anything far larger is not one.
constexpr std::size_t EntryLimit = 1 << 20;
constexpr std::string_view EntrySuffix = ".desktop";
// The entry NewLark itself is installed with: its menu is NewLark's own.
constexpr std::string_view OwnEntry = "newlark.desktop";

// Empty items are dropped: "a::b" split at ':' gives "a" and "b", and an empty list gives no
// items.
std::vector<std::string> split(std::string_view list, char separator)
{
    std::vector<std::string> out;
    for (;;) {
        const std::size_t at = list.find(separator);
        if (const std::string_view item = list.substr(0, at); !item.empty()) out.emplace_back(item);
        if (at == std::string_view::npos) break;
        list.remove_prefix(at + 1);
    }
    return out;
}

bool shares_one(const std::vector<std::string>& listed, const std::vector<std::string>& desktops)
{
    return std::any_of(listed.begin(), listed.end(), [&](const std::string& d) {
        return std::find(desktops.begin(), desktops.end(), d) != desktops.end();
    });
}

bool executable(const std::string& path)
{
    struct stat st {};
    // Directories usually carry the execute bit too, hence the test for a regular file. stat
    // follows links, so a link to a program counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The entries of one applications directory and its subdirectories by identifier, sorted;
// directories reached through links are not entered, so that a loop ends nowhere.
std::map<std::string, std::string> entries_of(const std::string& directory)
{
    std::map<std::string, std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, ec);
    // A missing directory sets ec at once and gives an empty map; an error midway ends the walk
    // but keeps what was found so far.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.size() <= EntrySuffix.size() || !name.ends_with(EntrySuffix)) continue;
        // Separate from ec, so that a failed type check skips this one entry and does not end the
        // walk.
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        // The path "kde/foo.desktop" below the directory becomes the identifier "kde-foo.desktop".
        std::string id = path.lexically_relative(directory).string();
        std::replace(id.begin(), id.end(), '/', '-');
        found.emplace(std::move(id), path.string());
    }
    return found;
}

bool shown(const DesktopEntry& e, const ApplicationPlaces& places)
{
    if (e.type != "Application" || e.hidden || e.no_display || e.name.empty()) return false;
    // With no desktop known, an entry with only_show_in is left out and one with not_show_in
    // stays, since an empty list shares no name.
    if (!e.only_show_in.empty() && !shares_one(e.only_show_in, places.desktops)) return false;
    if (shares_one(e.not_show_in, places.desktops)) return false;
    return e.try_exec.empty() || !find_executable(e.try_exec, places.path).empty();
}

} // namespace

ApplicationPlaces application_places()
{
    ApplicationPlaces places;
    if (const std::string home = data_home(); !home.empty()) places.directories.push_back(home + "/applications");
    for (const std::string& dir : data_dirs()) places.directories.push_back(dir + "/applications");
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    places.desktops = split(desktop ? desktop : "", ':');
    const char* path = std::getenv("PATH");
    places.path = split(path ? path : "", ':');
    places.locales = locale_variants(message_locale());
    return places;
}

std::vector<platform::InstalledProgram> read_installed_programs(const ApplicationPlaces& places)
{
    std::map<std::string, std::string> winners; // identifier -> the file that decides it
    // emplace leaves an identifier that is already there alone, so the earlier directory wins. The
    // filters must come after this: a hidden entry in the user's directory then also suppresses
    // the system's entry of the same identifier.
    for (const std::string& dir : places.directories)
        for (auto& [id, file] : entries_of(dir)) winners.emplace(id, std::move(file));

    std::vector<platform::InstalledProgram> programs;
    for (const auto& [id, file] : winners) {
        if (id == OwnEntry) continue;
        std::string problem;
        const std::optional<std::string> text = read_regular_file(file, EntryLimit, problem);
        if (!text) continue;
        const std::optional<DesktopEntry> entry = parse_desktop_entry(*text, places.locales);
        if (!entry || !shown(*entry, places)) continue;
        std::optional<std::vector<std::string>> command = exec_arguments(entry->exec);
        if (!command) continue;
        programs.push_back({id, entry->name, entry->categories, std::move(*command), entry->terminal});
    }
    return programs;
}

std::string find_executable(const std::string& name, const std::vector<std::string>& path)
{
    if (name.empty()) return {};
    // A name with a slash counts only when it is absolute: "bin/tool" gives nothing. Relative
    // directories of the path are passed over below, so the result does not depend on the current
    // directory.
    if (name.find('/') != std::string::npos) return name[0] == '/' && executable(name) ? name : std::string();
    for (const std::string& dir : path)
        if (dir[0] == '/' && executable(dir + "/" + name)) return dir + "/" + name;
    return {};
}

platform::StarterTools starter_tools(const std::string& menu_path, const std::vector<std::string>& path)
{
    platform::StarterTools tools;
    tools.menu_path = menu_path;
    for (const char* terminal : {"x-terminal-emulator", "xterm"})
        if (!find_executable(terminal, path).empty()) {
            // Kept by name, not by the path that was found; the lookup only proves that there is
            // one.
            tools.terminal = {terminal, "-e"};
            break;
        }
    if (!find_executable("sensible-editor", path).empty()) {
        tools.editor = {"sensible-editor"};
        return tools;
    }
    // The user's editor as the shell would start it: its words split at blanks.
    for (const char* variable : {"VISUAL", "EDITOR"})
        if (const char* value = std::getenv(variable); value && *value) {
            // A value of "emacs -nw" gives "emacs" and "-nw". Only the first word is looked up,
            // and quotes have no special meaning. When the program is not found, the next variable
            // is tried, then vi.
            std::vector<std::string> words = split(value, ' ');
            if (!words.empty() && !find_executable(words.front(), path).empty()) {
                tools.editor = std::move(words);
                return tools;
            }
        }
    if (!find_executable("vi", path).empty()) tools.editor = {"vi"};
    return tools;
}

} // namespace host
