// bl-tree --print: the tree of a drive as text, one line per tree line in display order,
// "<level> <full path>", then "WARNING <text>" for each warning the window would show.
#pragma once
#include "platform/file_system.h"

#include <string>

namespace bl_tree {

// The lines for drive letter; false with a reason when the drive does not exist or is not
// ready.
bool print_tree(platform::FileSystem& fs, char drive, std::string& out, std::string& error);

} // namespace bl_tree
