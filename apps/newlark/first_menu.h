// NewLark's first menu: when the user has no menu file yet, a starter menu of the installed
// applications is written where the user's own menu lives, and loaded as any other.
#pragma once
#include "host/menu_file_source.h"

#include <string>

namespace newlark {

// The starter menu's text for a menu file at path, made from the installed applications.
std::string starter_menu_for(const std::string& path);

// When source finds no menu file of that name, writes the starter menu under that name in
// the user's configuration directory; a file that cannot be written is reported on standard
// error and the load then shows the system's boxes.
void provide_first_menu(host::HostMenuSource& source, const std::string& name);

} // namespace newlark
