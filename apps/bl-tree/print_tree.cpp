#include "apps/bl-tree/print_tree.h"

#include "platform/printable_text.h"
#include "tree/directory_tree.h"

#include <vector>

namespace bl_tree {

bool print_tree(platform::FileSystem& fs, char drive, std::string& out, std::string& error)
{
    const char letter = platform::upper_case(drive);
    const std::string name = std::string(1, letter) + ":";
    // A drive of the table has a current directory; the whole table (the drives' kinds, read
    // from the mount table) is not needed to know that.
    if (letter < 'A' || letter > 'Z' || !fs.current_directory(letter)) {
        error = "no drive " + name;
        return false;
    }
    std::vector<std::string> warnings;
    tree::DirectoryTree t;
    if (!t.load_drive(fs, letter - 'A' + 1, tree::LoadHooks{nullptr, [&](std::string_view w) { warnings.emplace_back(w); }})) {
        error = "drive " + name + " is not ready";
        return false;
    }
    out.reserve(out.size() + static_cast<std::size_t>(t.node_count() + 1) * 48);
    for (int line = 0; line <= t.node_count(); ++line) {
        const tree::NodeNumber n = t.line_node(line);
        out += std::to_string(t.node(n).level);
        out += ' ';
        out += platform::printable(line == 0 ? t.node(0).name() : std::string_view(t.full_path(n, letter)));
        out += '\n';
    }
    for (const std::string& w : warnings) {
        out += "WARNING ";
        out += platform::printable(w);
        out += '\n';
    }
    return true;
}

} // namespace bl_tree
