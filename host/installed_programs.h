// The installed applications on the Linux desktop: the desktop entries of the applications
// directories below the user's and the system's data directories, as a menu of applications
// shows them.
#pragma once
#include "platform/installed_programs.h"

#include <string>
#include <vector>

namespace host {

// Where the applications are looked for and what decides which are shown.
struct ApplicationPlaces {
    std::vector<std::string> directories; // the applications directories, the one that wins first
    std::vector<std::string> desktops;    // the names of the desktop this runs on
    std::vector<std::string> path;        // where a program named without a directory is looked for
    std::vector<std::string> locales;     // the names a localised key is looked up under
};

// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications; the desktops of
// $XDG_CURRENT_DESKTOP; $PATH; the variants of the message locale.
ApplicationPlaces application_places();

// The applications a menu shows, in the order of their identifiers. An identifier is the
// entry's path below its applications directory, "/" read as "-"; the first directory that
// has an identifier decides it, whatever its entry holds. Left out: entries that are not of
// type Application, hidden or not to be displayed, shown only in other desktops or not in
// this one, whose TryExec program is not there, whose command line breaks the format's rules,
// and NewLark's own.
std::vector<platform::InstalledProgram> read_installed_programs(const ApplicationPlaces& places);

// The executable regular file a program name stands for: a name with "/" as it is, any other
// the first of the path's directories that has it; empty when there is none.
std::string find_executable(const std::string& name, const std::vector<std::string>& path);

// The terminal ("x-terminal-emulator", else "xterm", with "-e") and the editor
// ("sensible-editor", which follows $VISUAL and $EDITOR when it runs; else $VISUAL, else
// $EDITOR, else "vi") a starter menu for the menu file at menu_path uses; either is left
// empty when it is not found.
platform::StarterTools starter_tools(const std::string& menu_path, const std::vector<std::string>& path);

} // namespace host
