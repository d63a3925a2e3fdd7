/*
 * Builds a starter menu from the installed programs and tools, and writes it to the default menu
 * path when the menu source finds no file of that name.
 */
#include "apps/newlark/first_menu.h"

#include "host/installed_programs.h"
#include "shell/starter_menu.h"

#include <cstdio>

namespace newlark {

std::string starter_menu_for(const std::string& path)
{
    const host::ApplicationPlaces places = host::application_places();
    return shell::starter_menu_text(host::read_installed_programs(places), host::starter_tools(path, places.path));
}

void provide_first_menu(host::HostMenuSource& source, const std::string& name)
{
    std::string found;
    // A menu that can be found is never overwritten.
    if (source.open(name, found)) return;
    const std::string path = host::default_menu_path(name);
    // Without a default path there is nowhere to write.
    if (path.empty()) return;
    std::string problem;
    if (!host::write_new_menu_file(path, starter_menu_for(path), problem))
        std::fprintf(stderr, "newlark: %s: %s\n", path.c_str(), problem.c_str());
}

} // namespace newlark
