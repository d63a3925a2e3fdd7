// The directory tree of one drive: a fixed table of directory nodes linked as a tree, the
// depth-first scan that fills it through the file service, each directory's subdirectories in
// name order, the lines in tree order, full paths and the removal of a vanished subtree.
#pragma once
#include "platform/file_system.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tree {

using NodeNumber = std::uint16_t;

// The root and 899 directories.
constexpr std::size_t NodeRoom = 900;
constexpr NodeNumber MaxDirectories = NodeRoom - 1;
// Directories at this level are shown but never read.
constexpr int MaxLevel = 15;
constexpr int MaxSubdirectories = 64;
// Host names are up to 255 bytes; a name is kept whole, never cut.
constexpr std::size_t NameRoom = 256;

struct Node {
    NodeNumber number = 0;
    NodeNumber next = 0;     // next sibling in name order, 0 = last
    NodeNumber previous = 0; // previous sibling in name order, 0 = first
    NodeNumber parent = 0;
    NodeNumber child = 0;    // first subdirectory in name order, 0 = none
    std::uint16_t level = 0;
    std::uint16_t name_length = 0;
    char name_bytes[NameRoom] = {};

    std::string_view name() const { return {name_bytes, name_length}; }
};

// What a load reports while it runs.
struct LoadHooks {
    // The hourglass cursor: on for the duration of the scan.
    std::function<void(bool on)> busy;
    // One of the three scan warnings, as its message box would show it; told in the order met,
    // once the scan is over and the lines are rebuilt, so that a box shown for it never stands
    // over a tree half made.
    std::function<void(std::string_view text)> warning;
};

class DirectoryTree {
public:
    // The node table and the line table are allocated here, once.
    DirectoryTree();

    // Scans drive number 1-26 (1 = A) into the table and rebuilds the lines. False, with the
    // tree left as it was, when the drive is not ready (its free space cannot be read).
    bool load_drive(platform::FileSystem& fs, int drive_number, const LoadHooks& hooks);

    // The node after the given one in depth-first order, 0 for none.
    NodeNumber next_in_tree_order(NodeNumber node) const;
    // "C:\DOS\UTIL" with a drive letter, "\DOS\UTIL" without (drive 0); the root gives "C:"
    // with a letter and "" without.
    std::string full_path(NodeNumber node, char drive) const;
    // Unlinks the node and everything below it; returns how many nodes that was. The caller
    // subtracts it from the node count and rebuilds the lines (remove_vanished does all three).
    int remove_subtree(NodeNumber node);
    // Removes the subtree of the node shown on a line, updates the count and the lines.
    void remove_vanished(NodeNumber node);
    // Line 0 is the root; line i the node after line i - 1 in tree order.
    void rebuild_lines();

    const Node& node(NodeNumber n) const { return m_nodes[n]; }
    // Directories in the table, the root not counted; lines shown = node_count() + 1.
    int node_count() const { return m_count; }
    NodeNumber line_node(int line) const { return m_lines[line]; }
    // The drive letter of the last load, 0 before one.
    char drive() const { return m_drive; }
    // Whether the last load met a directory it had no room for.
    bool full() const { return m_full; }

private:
    // Reads one directory and, depth first, every directory below it.
    void scan(platform::FileSystem& fs, NodeNumber dir);
    void order_subdirectories(NodeNumber dir, NodeNumber* subdirs, int count);
    void warn(std::string_view text);

    std::vector<Node> m_nodes; // node 0 and those of the last load, in room for NodeRoom
    std::unique_ptr<NodeNumber[]> m_lines;
    int m_count = 0;
    int m_scan_level = 0;
    char m_drive = 0;
    bool m_full = false;
    // The path of the directory being read, "\A\B", kept in one buffer for the whole scan.
    std::string m_path;
    // The warnings of the scan under way, told when it is over.
    std::vector<std::string> m_warnings;
};

} // namespace tree
