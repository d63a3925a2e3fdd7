#include "platform/memory_file_system.h"

#include <algorithm>

namespace platform {

namespace {

class MemoryReadStream : public ReadStream {
public:
    // The stream owns a copy of the bytes, so rewriting or removing the file does not disturb a
    // reader that is already open.
    MemoryReadStream(std::string bytes, DosStamp stamp) : m_bytes(std::move(bytes)), m_stamp(stamp) {}
    std::optional<std::uint64_t> length() override { return m_bytes.size(); }
    DosStamp stamp() override { return m_stamp; }
    long long read(char* buffer, std::size_t size) override
    {
        // m_pos never passes the size, so the subtraction cannot wrap. Ten bytes read in fours
        // give 4, 4, 2 and then 0, which marks the end.
        const std::size_t n = std::min(size, m_bytes.size() - m_pos);
        std::copy_n(m_bytes.data() + m_pos, n, buffer);
        m_pos += n;
        return static_cast<long long>(n);
    }

private:
    std::string m_bytes;
    DosStamp m_stamp;
    std::size_t m_pos = 0;
};

// Appends straight to the string held for the device, so output from several openings adds up and
// commit has nothing left to do. The stream only refers to that string and must not outlive the
// file system.
class DeviceStream : public WriteStream {
public:
    explicit DeviceStream(std::string& output) : m_output(output) {}
    bool write(const char* data, std::size_t size) override
    {
        m_output.append(data, size);
        return true;
    }
    void copy_stamp(ReadStream&) override {}
    bool commit() override { return true; }

private:
    std::string& m_output;
};

} // namespace

// Collects the bytes and puts them in place only at commit, as the host's temporary file does.
class MemoryWriteStream : public WriteStream {
public:
    // Keeps the path and not a node, since the file may not exist until commit; write_file looks
    // the path up again then.
    MemoryWriteStream(MemoryFileSystem& fs, DosPath path) : m_fs(fs), m_path(std::move(path)) {}
    bool write(const char* data, std::size_t size) override
    {
        m_bytes.append(data, size);
        return true;
    }
    void copy_stamp(ReadStream& source) override { m_stamp = source.stamp(); }
    // The bytes are moved out here, so a stream can deliver them once. A stream dropped without
    // commit leaves any earlier file as it was.
    bool commit() override { return m_fs.write_file(m_path, std::move(m_bytes), m_stamp); }

private:
    MemoryFileSystem& m_fs;
    DosPath m_path;
    std::string m_bytes;
    DosStamp m_stamp;
};

void MemoryFileSystem::add_drive(char letter, std::uint8_t flags)
{
    letter = upper_case(letter);
    // Creates the drive on first use; adding the same letter again changes the flags but keeps its
    // tree.
    m_drives[letter].flags = flags;
    m_drives[letter].root.directory = true; // a drive's root is a directory to searches too
    // The first drive added becomes the current one, which names without a drive letter then refer
    // to.
    if (m_current == 0) m_current = letter;
}

bool MemoryFileSystem::add_directory(std::string_view name, DosStamp stamp)
{
    auto path = parse_dos_path(name, m_current);
    if (!path) return false;
    auto place = resolve(*path);
    // A missing parent directory, the root itself or a name already taken is refused. To add
    // C:\A\B, C:\A must be there first.
    if (!place || !place->parent || place->node) return false;
    auto node = std::make_unique<Node>();
    node->name = place->components.back();
    node->directory = true;
    node->stamp = stamp;
    place->parent->children.push_back(std::move(node));
    return true;
}

bool MemoryFileSystem::add_file(std::string_view name, std::string bytes, DosStamp stamp, std::uint8_t attributes)
{
    auto path = parse_dos_path(name, m_current);
    // The bytes go in before the attributes, because set_attributes needs an existing node.
    // write_file does not look at the read-only flag, so this can also replace a read-only file.
    if (!path || !write_file(*path, std::move(bytes), stamp)) return false;
    return set_attributes(*path, attributes);
}

std::optional<std::string> MemoryFileSystem::file_bytes(std::string_view name)
{
    auto path = parse_dos_path(name, m_current);
    if (!path) return std::nullopt;
    auto place = resolve(*path);
    if (!place || !place->node || place->node->directory) return std::nullopt;
    // An empty file gives an empty string, which differs from the nothing returned for a missing
    // file or a directory.
    return place->node->bytes;
}

void MemoryFileSystem::set_free_space(char drive, std::optional<FreeSpace> space)
{
    auto it = m_drives.find(upper_case(drive));
    if (it != m_drives.end()) it->second.free = space;
}

// Indexing creates an empty output for a new device and keeps what an already mapped one has
// collected.
void MemoryFileSystem::map_device(std::string_view device) { m_devices[upper_text(device)]; }

std::string MemoryFileSystem::device_output(std::string_view device) const
{
    auto it = m_devices.find(upper_text(device));
    // An unmapped device and a mapped one that was never written to both give an empty string.
    return it == m_devices.end() ? std::string() : it->second;
}

DriveTable MemoryFileSystem::drive_table() const
{
    DriveTable table{};
    // Drive A is entry 0 and C is entry 2. This relies on add_drive storing letters in upper case.
    for (const auto& [letter, drive] : m_drives) table[static_cast<std::size_t>(letter - 'A')] = drive.flags;
    return table;
}

bool MemoryFileSystem::select_drive(char letter)
{
    letter = upper_case(letter);
    if (!m_drives.count(letter)) return false;
    m_current = letter;
    return true;
}

std::optional<std::string> MemoryFileSystem::current_directory(char drive) const
{
    auto it = m_drives.find(upper_case(drive));
    if (it == m_drives.end()) return std::nullopt;
    return join_components(it->second.current);
}

// An exact spelling wins. Otherwise the match that sorts first is taken, so the result does not
// depend on the order of creation: with README and Readme stored, readme finds README.
MemoryFileSystem::Node* MemoryFileSystem::child(Node& dir, std::string_view name)
{
    Node* folded = nullptr;
    for (auto& c : dir.children) {
        if (c->name == name) return c.get();
        if (same_name(c->name, name) && (!folded || c->name < folded->name)) folded = c.get();
    }
    return folded;
}

std::optional<MemoryFileSystem::Place> MemoryFileSystem::resolve(const DosPath& path)
{
    ++m_lookups;
    auto it = m_drives.find(upper_case(path.drive));
    if (it == m_drives.end()) return std::nullopt;
    Place place;
    place.drive = &it->second;
    auto components = path_components(place.drive->current, path.path);
    if (!components) return std::nullopt;
    Node* dir = &place.drive->root;
    for (std::size_t i = 0; i < components->size(); ++i) {
        Node* next = child(*dir, (*components)[i]);
        if (next) (*components)[i] = next->name;
        if (i + 1 == components->size()) {
            place.parent = dir;
            place.node = next;
        } else {
            if (!next || !next->directory) return std::nullopt;
            dir = next;
        }
    }
    if (components->empty()) place.node = &place.drive->root;
    place.components = std::move(*components);
    return place;
}

std::uint8_t MemoryFileSystem::attributes_of(const Node& node)
{
    std::uint8_t a = 0;
    // A directory is never reported as read-only, and a name with a leading dot counts as hidden.
    if (node.directory) a |= attr::Directory;
    else if (node.read_only) a |= attr::ReadOnly;
    if (!node.name.empty() && node.name[0] == '.') a |= attr::Hidden;
    return a;
}

bool MemoryFileSystem::change_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->node || !place->node->directory) return false;
    // Only the drive named in the path is affected, and it need not be the current drive.
    place->drive->current = place->components;
    return true;
}

bool MemoryFileSystem::make_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->parent || place->node) return false;
    auto node = std::make_unique<Node>();
    node->name = place->components.back();
    node->directory = true;
    place->parent->children.push_back(std::move(node));
    return true;
}

bool MemoryFileSystem::remove_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->parent || !place->node || !place->node->directory) return false;
    if (!place->node->children.empty()) return false;
    // The current directory of a drive cannot be removed, as with DOS.
    const auto& cur = place->drive->current;
    // Compares whole components, so a current directory \A\B protects \A and \A\B but not \AB.
    // Exact comparison is enough because resolve put the stored spelling on both sides.
    if (cur.size() >= place->components.size() &&
        std::equal(place->components.begin(), place->components.end(), cur.begin()))
        return false;
    auto& siblings = place->parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == place->node; }));
    return true;
}

std::vector<FoundFile> MemoryFileSystem::find(const DosPath& directory, std::string_view pattern,
                                              std::uint8_t attributes, FindKind kind)
{
    std::vector<FoundFile> out;
    auto place = resolve(directory);
    if (!place || !place->node || !place->node->directory) return out;
    // Directories and hidden entries appear only when the mask asks for them, and ordinary files
    // appear whatever the mask says unless only directories are wanted.
    auto consider = [&](std::string_view name, const Node& node, std::uint8_t a) {
        if ((a & attr::Directory) && !(attributes & attr::Directory)) return;
        if (!(a & attr::Directory) && kind == FindKind::DirectoriesOnly) return;
        if ((a & attr::Hidden) && !(attributes & attr::Hidden)) return;
        if (!wildcard_match(pattern, name)) return;
        out.push_back(FoundFile{std::string(name), a, node.stamp, node.directory ? 0 : node.bytes.size()});
    };
    // The root has no dot entries. Their attributes are given directly, since the leading dot
    // would make attributes_of call them hidden, and both carry the stamp of the listed directory.
    if (!place->components.empty()) {
        consider(".", *place->node, attr::Directory);
        consider("..", *place->node, attr::Directory);
    }
    for (const auto& c : place->node->children) consider(c->name, *c, attributes_of(*c));
    return out;
}

std::vector<FoundFile> MemoryFileSystem::find_for_listing(const DosPath& directory, std::string_view pattern,
                                                          std::uint8_t attributes, FindKind kind, FindFields fields)
{
    std::vector<FoundFile> out = find(directory, pattern, attributes, kind);
    if (fields == FindFields::NamesAndKinds)
        for (FoundFile& f : out) {
            // Dot entries keep their details: the directory's own node has another name, so the
            // name check in Details::read would turn them away.
            if (is_dot_entry(f.name)) continue;
            f.attributes &= attr::Directory | attr::Hidden;
            f.stamp = {};
            f.size = 0;
            // Tells the caller that stamp, size and the read-only bit were left out and have to be
            // fetched through detail_reader.
            f.details = false;
        }
    return out;
}

// Looks each entry up again in the directory, named from its drive's root.
class MemoryFileSystem::Details : public DetailReader {
public:
    Details(MemoryFileSystem& fs, char drive, std::string directory)
        : m_fs(fs), m_drive(drive), m_directory(std::move(directory))
    {
    }
    std::optional<EntryDetails> read(const std::string& name) override
    {
        auto place = m_fs.resolve(DosPath{m_drive, m_directory + name});
        // resolve may settle for a name that differs only in case. If Readme has gone and README
        // remains, asking for Readme must not return the details of README.
        if (!place || !place->node || place->node->name != name) return std::nullopt;
        const Node& node = *place->node;
        return EntryDetails{attributes_of(node), node.stamp, node.directory ? 0 : node.bytes.size(), false};
    }

private:
    MemoryFileSystem& m_fs;
    char m_drive;
    std::string m_directory; // "\DIR\SUB\"
};

std::unique_ptr<DetailReader> MemoryFileSystem::detail_reader(const DosPath& directory)
{
    auto place = resolve(directory);
    if (!place || !place->node || !place->node->directory) return nullptr;
    // Built from the root, so the reader stays on this directory even if the drive's current
    // directory changes later.
    std::string absolute = "\\";
    for (const std::string& c : place->components) absolute += c + "\\";
    return std::make_unique<Details>(*this, upper_case(directory.drive), std::move(absolute));
}

std::optional<std::uint8_t> MemoryFileSystem::attributes(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->node) return std::nullopt;
    return attributes_of(*place->node);
}

bool MemoryFileSystem::set_attributes(const DosPath& path, std::uint8_t attributes)
{
    auto place = resolve(path);
    if (!place || !place->node) return false;
    // Only the read-only bit is kept, and only for files; a directory accepts the call without any
    // change.
    if (!place->node->directory) place->node->read_only = (attributes & attr::ReadOnly) != 0;
    return true;
}

bool MemoryFileSystem::remove_file(const DosPath& path)
{
    auto place = resolve(path);
    // A read-only file has to lose that attribute before it can be removed.
    if (!place || !place->parent || !place->node || place->node->directory || place->node->read_only) return false;
    auto& siblings = place->parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == place->node; }));
    return true;
}

RenameResult MemoryFileSystem::rename_file(const DosPath& from, const DosPath& to, Replace replace)
{
    auto source = resolve(from);
    if (!source || !source->node || !source->parent || source->node->directory) return RenameResult::Failed;
    // Checked after the source, so a missing source is reported as Failed even when the drives
    // differ.
    if (upper_case(from.drive) != upper_case(to.drive)) return RenameResult::CrossDevice;
    auto target = resolve(to);
    if (!target || !target->parent) return RenameResult::Failed;
    // When a file is being replaced this is its stored spelling, not the typed one: renaming onto
    // old.txt where OLD.TXT exists keeps the name OLD.TXT.
    std::string new_name = target->components.back();
    // Both paths lead to one node, and resolve has put its old spelling into the components. The
    // new spelling can therefore only come from the path text, after the last separator.
    if (target->node == source->node) {
        // Only the letter case changes: take the name as written.
        const std::size_t sep = to.path.find_last_of("\\/");
        new_name = sep == std::string::npos ? to.path : to.path.substr(sep + 1);
    } else if (target->node) {
        if (replace == Replace::Never || target->node->directory || target->node->read_only) return RenameResult::Failed;
        auto& siblings = target->parent->children;
        siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == target->node; }));
        source = resolve(from);
    }
    auto& siblings = source->parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == source->node; });
    // Ownership is held here while the file is out of the tree; erasing the entry without this
    // would destroy the node.
    std::unique_ptr<Node> node = std::move(*it);
    siblings.erase(it);
    node->name = new_name;
    // Looked up again because the tree has changed. The parent is still there, as only files have
    // been taken out.
    auto dest = resolve(to);
    dest->parent->children.push_back(std::move(node));
    return RenameResult::Done;
}

bool MemoryFileSystem::same_file(const DosPath& a, const DosPath& b)
{
    auto pa = resolve(a);
    auto pb = resolve(b);
    // Compares nodes and not names, so different spellings of one file match. Two missing files do
    // not count as the same, although both nodes are null.
    return pa && pb && pa->node && pa->node == pb->node;
}

std::optional<FreeSpace> MemoryFileSystem::free_space(char drive)
{
    auto it = m_drives.find(upper_case(drive));
    if (it == m_drives.end()) return std::nullopt;
    return it->second.free;
}

std::unique_ptr<ReadStream> MemoryFileSystem::open_read(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->node || place->node->directory) return nullptr;
    return std::make_unique<MemoryReadStream>(place->node->bytes, place->node->stamp);
}

std::unique_ptr<WriteStream> MemoryFileSystem::create_file(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->parent) return nullptr;
    // The read-only check belongs here, because write_file at commit does not repeat it. Nothing
    // is added to the tree yet.
    if (place->node && (place->node->directory || place->node->read_only)) return nullptr;
    return std::make_unique<MemoryWriteStream>(*this, path);
}

bool MemoryFileSystem::write_file(const DosPath& path, std::string bytes, DosStamp stamp)
{
    auto place = resolve(path);
    if (!place || !place->parent) return false;
    Node* node = place->node;
    if (node && node->directory) return false;
    // A new file takes the name as typed, while an existing one keeps its stored name and
    // read-only flag.
    if (!node) {
        auto fresh = std::make_unique<Node>();
        fresh->name = place->components.back();
        node = fresh.get();
        place->parent->children.push_back(std::move(fresh));
    }
    node->bytes = std::move(bytes);
    node->stamp = stamp;
    return true;
}

std::unique_ptr<WriteStream> MemoryFileSystem::open_device(std::string_view device)
{
    auto it = m_devices.find(upper_text(device));
    if (it == m_devices.end()) return nullptr;
    return std::make_unique<DeviceStream>(it->second);
}

std::optional<std::string> MemoryFileSystem::locate(std::string_view name)
{
    auto qualified = [&](const DosPath& p) -> std::optional<std::string> {
        auto place = resolve(p);
        if (!place || !place->node || place->node->directory) return std::nullopt;
        return drive_and_directory(upper_case(p.drive), join_components(place->components));
    };
    // A name with a directory or drive is looked up in that one place and never searched for.
    if (name.find_first_of("\\/:") != std::string_view::npos) {
        auto path = parse_dos_path(name, m_current);
        return path ? qualified(*path) : std::nullopt;
    }
    // The order decides which file wins: current directory, then the program's directory, then the
    // search list.
    std::vector<std::string> dirs = {"."};
    if (!m_program_directory.empty()) dirs.push_back(m_program_directory);
    dirs.insert(dirs.end(), m_search.begin(), m_search.end());
    for (const std::string& dir : dirs) {
        std::string text = dir == "." ? std::string(name) : dir + (dir.back() == '\\' ? "" : "\\") + std::string(name);
        auto path = parse_dos_path(text, m_current);
        // An entry that does not give a valid path is passed over, and the search goes on.
        if (!path) continue;
        if (auto found = qualified(*path)) return found;
    }
    return std::nullopt;
}

std::optional<std::string> MemoryFileSystem::host_path(const DosPath& path) const
{
    auto it = m_drives.find(upper_case(path.drive));
    if (it == m_drives.end()) return std::nullopt;
    // Works on the path alone without visiting the tree, so the file need not exist and the typed
    // spelling stays.
    auto components = path_components(it->second.current, path.path);
    if (!components) return std::nullopt;
    // The braces make a two-character string such as C:, where parentheses would mean a count and
    // a fill character.
    return std::string{upper_case(path.drive), ':'} + join_components(*components);
}

std::optional<std::string> MemoryFileSystem::program_directory()
{
    // An empty string stands for a directory that was not set.
    if (m_program_directory.empty()) return std::nullopt;
    return m_program_directory;
}

} // namespace platform
