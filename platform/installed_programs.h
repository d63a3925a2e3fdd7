// The installed applications a starter menu is made from, as the desktop lists them, and the
// desktop's own tools its Baylark menu uses.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct InstalledProgram {
    std::string id;                      // the desktop's identifier of the application
    std::string name;                    // in the user's language
    std::vector<std::string> categories; // in the order the application gives them
    std::vector<std::string> command;    // the program, then its arguments
    bool terminal = false;               // runs in a terminal window
};

struct StarterTools {
    std::vector<std::string> terminal; // a terminal and the option before the command it runs
    std::vector<std::string> editor;   // a text editor, before the file it opens
    std::string menu_path;             // the menu file the menu is written to
};

} // namespace platform
