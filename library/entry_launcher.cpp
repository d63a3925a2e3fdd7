/*
 * Passes a file list entry to the shared launch operation, turning its kind into a directory flag.
 */
#include "library/entry_launcher.h"

#include "library/launch.h"

namespace library {

void EntryLauncher::launch(int show_command, std::string_view name, browser::EntryKind kind)
{
    // Qualified because a plain launch would find this member function.
    library::launch(m_in, show_command, name,
                    kind == browser::EntryKind::Directory ? DirectoryFlag::Set : DirectoryFlag::Clear);
}

} // namespace library
