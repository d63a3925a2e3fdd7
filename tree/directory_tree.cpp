#include "tree/directory_tree.h"

#include "tree/tree_strings.h"

#include <algorithm>
#include <cstring>

namespace tree {

DirectoryTree::DirectoryTree() : m_lines(std::make_unique<NodeNumber[]>(NodeRoom))
{
    // Room for the whole table at once; only the nodes a load makes are written, so a small
    // tree touches a few pages of it (bl-tree --print starts in a millisecond).
    m_nodes.reserve(NodeRoom);
    m_nodes.emplace_back();
    // The deepest path: 15 names of up to 255 bytes, each after a backslash.
    m_path.reserve(MaxLevel * NameRoom);
}

namespace {

// The name must be shorter than NameRoom, which scan checks. No terminating zero is written here;
// name() relies on the length.
void set_name(Node& n, std::string_view name)
{
    n.name_length = static_cast<std::uint16_t>(name.size());
    std::memcpy(n.name_bytes, name.data(), name.size());
}

} // namespace

void DirectoryTree::warn(std::string_view text) { m_warnings.emplace_back(text); }

bool DirectoryTree::load_drive(platform::FileSystem& fs, int drive_number, const LoadHooks& hooks)
{
    if (drive_number < 1 || drive_number > 26) return false;
    const char letter = static_cast<char>('A' + drive_number - 1);
    if (!fs.free_space(letter)) return false;
    if (!fs.select_drive(letter)) return false;
    if (hooks.busy) hooks.busy(true);

    m_nodes.resize(1);
    Node& root = m_nodes[0];
    root = Node{};
    const char letter_name[1] = {letter};
    set_name(root, std::string_view(letter_name, 1));
    m_count = 0;
    m_scan_level = 0;
    m_drive = letter;
    m_full = false;
    m_path.clear();
    m_warnings.clear();
    scan(fs, 0);

    if (hooks.busy) hooks.busy(false);
    if (m_full) warn(text::TooManyDirectories);
    set_name(root, std::string{letter} + ":\\");
    rebuild_lines();
    if (hooks.warning)
        for (const std::string& w : m_warnings) hooks.warning(w);
    m_warnings.clear();
    return true;
}

void DirectoryTree::scan(platform::FileSystem& fs, NodeNumber dir)
{
    const std::vector<platform::FoundFile> found =
        fs.find_for_walk(platform::DosPath{m_drive, m_path.empty() ? std::string("\\") : m_path});
    ++m_scan_level;
    NodeNumber subdirs[MaxSubdirectories];
    int count = 0;
    NodeNumber last = 0;
    bool depth_warned = false;
    for (const platform::FoundFile& f : found) {
        // Exactly the directory bit: hidden, system and read-only directories are not shown.
        if (f.attributes != platform::attr::Directory || f.name.empty() || f.name[0] == '.') continue;
        if (f.name.size() >= NameRoom) continue; // cannot be kept whole
        if (count == MaxSubdirectories) {
            warn(text::TooManySubdirectories);
            break;
        }
        if (m_count >= MaxDirectories) {
            // The table is full: this level stops at once, without ordering what it has.
            m_full = true;
            --m_scan_level;
            return;
        }
        const auto n = static_cast<NodeNumber>(++m_count);
        Node& node = m_nodes.emplace_back(); // within the room reserved: nothing moves
        node.number = n;
        node.parent = dir;
        node.level = static_cast<std::uint16_t>(m_scan_level);
        set_name(node, f.name);
        if (last == 0) m_nodes[dir].child = n;
        else {
            m_nodes[last].next = n;
            node.previous = last;
        }
        last = n;
        subdirs[count++] = n;
        if (m_scan_level < MaxLevel) {
            if (f.leaf) continue;
            const std::size_t mark = m_path.size();
            m_path += '\\';
            m_path += f.name;
            scan(fs, n);
            m_path.resize(mark);
        } else if (!depth_warned) {
            // The other directories at this depth are still shown, unread, without a new warning.
            depth_warned = true;
            warn(std::string(text::TooDeep) + text::DeeperIgnored);
        }
    }
    if (count >= 2) order_subdirectories(dir, subdirs, count);
    --m_scan_level;
}

void DirectoryTree::order_subdirectories(NodeNumber dir, NodeNumber* subdirs, int count)
{
    // A diminishing-gap exchange sort over at most 64 names: gaps 31, 15, 7, 3, 1 below the
    // smallest power of two that holds them all, exchanging node numbers only.
    int top = 1;
    while (top < count) top *= 2;
    // Ten names give top 16 and gaps 7, 3, 1. Two names would give gap 0, which never reaches 1
    // and would loop forever, hence the max.
    int gap = std::max(1, (top - 1) / 2);
    for (;;) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (int i = 0; i + gap < count; ++i) {
                // Names compare byte by byte, so "Z" comes before "a". Equal names are not
                // exchanged, or the pass would never end.
                if (m_nodes[subdirs[i]].name() > m_nodes[subdirs[i + gap]].name()) {
                    std::swap(subdirs[i], subdirs[i + gap]);
                    exchanged = true;
                }
            }
        }
        if (gap == 1) break;
        gap = (gap - 1) / 2;
    }
    m_nodes[dir].child = subdirs[0];
    for (int i = 0; i < count; ++i) {
        Node& n = m_nodes[subdirs[i]];
        n.previous = i > 0 ? subdirs[i - 1] : 0;
        n.next = i + 1 < count ? subdirs[i + 1] : 0;
    }
}

NodeNumber DirectoryTree::next_in_tree_order(NodeNumber node) const
{
    const Node* n = &m_nodes[node];
    if (n->child) return n->child;
    if (node == 0) return 0;
    for (;;) {
        // Without a child or next sibling, the walk climbs until an ancestor has one: after
        // \DOS\UTIL it goes up to DOS and on to Z10.
        if (n->next) return n->next;
        if (n->level <= 1) return 0; // a subdirectory of the root without a next sibling
        n = &m_nodes[n->parent];
    }
}

std::string DirectoryTree::full_path(NodeNumber node, char drive) const
{
    NodeNumber chain[MaxLevel + 1];
    int depth = 0;
    // Collects the nodes from the bottom up; the depth limit keeps the index within chain. They
    // are written out in reverse.
    for (NodeNumber n = node; n != 0 && depth <= MaxLevel; n = m_nodes[n].parent) chain[depth++] = n;
    std::string out;
    if (drive) {
        out += drive;
        out += ':';
    }
    while (depth > 0) {
        out += '\\';
        out += m_nodes[chain[--depth]].name();
    }
    return out;
}

int DirectoryTree::remove_subtree(NodeNumber node)
{
    if (node == 0) return 0;
    Node& n = m_nodes[node];
    if (n.previous) m_nodes[n.previous].next = n.next;
    else m_nodes[n.parent].child = n.next;
    if (n.next) m_nodes[n.next].previous = n.previous;
    int count = 0;
    NodeNumber m = node;
    // The removed node keeps its own links, so the walk can start from it. It ends at the next
    // sibling or, for a last sibling, at the first node of a lower level.
    do {
        ++count;
        m = next_in_tree_order(m);
    } while (m != 0 && m != n.next && m_nodes[m].level >= n.level && count <= m_count);
    return count;
}

void DirectoryTree::remove_vanished(NodeNumber node)
{
    // The remaining nodes keep their numbers, so a number may now exceed m_count, which is a count
    // and not a limit for numbers.
    m_count -= remove_subtree(node);
    rebuild_lines();
}

void DirectoryTree::rebuild_lines()
{
    m_lines[0] = 0;
    // m_count must match the linked nodes: if it were too large, the walk would return 0 at the
    // end and start again from the root.
    for (int i = 1; i <= m_count; ++i) m_lines[i] = next_in_tree_order(m_lines[i - 1]);
}

} // namespace tree
