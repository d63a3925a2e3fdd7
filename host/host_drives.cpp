/*
 * Works out which host directories serve as drives and what sort of storage they lie on.
 * configured_drives reads the letters from the profile, and detect_drives reduces such a map to
 * existing directories with their links resolved. drive_kinds then matches root paths against the
 * kernel's mount table and marks each as remote, removable or neither. That matching compares path
 * text only, so it needs absolute roots without links, the form detect_drives produces.
 */
#include "host/host_drives.h"
#include "host/host_names.h"

#include "platform/ascii_case.h"
#include "platform/profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

DriveMap configured_drives(platform::Profile& profile, const std::string& home)
{
    DriveMap map;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string dir = profile.get_string("Drives", std::string(1, letter), "");
        if (!dir.empty()) map[letter] = dir;
    }
    // The defaults come in only when no letter at all is configured: a profile that names just D
    // gets neither C nor Z.
    if (map.empty()) {
        if (!home.empty()) map.emplace('C', home);
        map.emplace('Z', "/");
    }
    return map;
}

namespace {

// Mount table paths escape blanks and the like as \ooo.
std::string unescape_mount_path(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash counts as an escape only with three octal digits after it, so "\040" becomes
        // a blank and any other backslash is kept. The loop's own step passes the fourth
        // character.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string oct(text.substr(i + 1, 3));
            if (oct.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::strtol(oct.c_str(), nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The character after the prefix must be a slash, so /mnt holds /mnt/a but not /mntx. The root
// needs its own case, since its slash is already part of the prefix.
bool under(const std::string& path, const std::string& mount)
{
    if (mount == "/") return true;
    return path == mount || (path.size() > mount.size() && path.compare(0, mount.size(), mount) == 0 &&
                             path[mount.size()] == '/');
}

struct Mount {
    std::string point;
    std::string device; // major:minor
    std::string type;
};

// The whole mount table.
std::string read_mount_table()
{
    return read_and_close(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
}

// One line of the mount table: "id parent major:minor root point options [optional...] -
// type source super-options".
std::optional<Mount> parse_mount_line(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.size() < 5) return std::nullopt;
    // The optional fields start at word 6 and vary in number, so the type is found by the "-"
    // before it. Without that mark the type stays empty and matches no remote type.
    std::size_t k = 6;
    while (k < words.size() && words[k] != "-") ++k;
    const std::string_view type = k + 1 < words.size() ? words[k + 1] : std::string_view{};
    return Mount{unescape_mount_path(words[4]), std::string(words[2]), std::string(type)};
}

// The mount that holds each path: the longest mount point above it (the later one of two
// equal points, as the later mount hides the earlier).
std::vector<std::optional<Mount>> mounts_of(const std::vector<std::string>& paths)
{
    std::vector<std::optional<Mount>> best(paths.size());
    if (paths.empty()) return best;
    const std::string table = read_mount_table();
    std::string_view rest = table;
    while (!rest.empty()) {
        // A last line without a newline ends at the end of the text; both limits keep the cut
        // within what is left.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::optional<Mount> m = parse_mount_line(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!m) continue;
        // For /media/usb/docs, "/" is taken first and /media/usb then replaces it, being longer; a
        // later /media would not.
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (under(paths[i], m->point) && (!best[i] || m->point.size() >= best[i]->point.size())) best[i] = m;
    }
    return best;
}

// A file that is missing or holds no number gives false, so an unknown device counts as not
// removable.
bool read_flag(const std::string& file)
{
    std::ifstream in(file);
    int value = 0;
    return in >> value && value == 1;
}

bool on_removable_device(const std::string& device)
{
    const std::string base = "/sys/dev/block/" + device;
    struct stat st {};
    // The removable flag belongs to the whole disk. A partition's directory lies inside its
    // disk's, and the system follows the device link before it applies "..", so the path for 8:1
    // ends at the flag of the disk holding it.
    if (::stat((base + "/partition").c_str(), &st) == 0) return read_flag(base + "/../removable");
    return read_flag(base + "/removable");
}

} // namespace

bool is_remote_fs_type(std::string_view type)
{
    static constexpr std::string_view remote[] = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "lustre", "gpfs",
        "fuse.sshfs", "sshfs", "fuse.glusterfs", "fuse.davfs2", "davfs", "fuse.rclone", "fuse.s3fs", "fuse.cephfs"};
    for (std::string_view r : remote)
        if (type == r) return true;
    return false;
}

// The result runs parallel to roots, with 0 for a root that has no known mount or is neither kind.
// The remote test comes first, so a network mount is not looked up as a block device.
std::vector<std::uint8_t> drive_kinds(const std::vector<std::string>& roots)
{
    std::vector<std::uint8_t> kinds(roots.size(), 0);
    const std::vector<std::optional<Mount>> mounts = mounts_of(roots);
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const std::optional<Mount>& m = mounts[i];
        if (!m) continue;
        if (is_remote_fs_type(m->type)) kinds[i] = platform::drive_flag::Remote;
        else if (on_removable_device(m->device)) kinds[i] = platform::drive_flag::Removable;
    }
    return kinds;
}

// Unusable entries are skipped without a report, so a caller that must know compares the counts.
// Only Present and Shown are set here; the storage kind comes from drive_kinds.
std::vector<HostDrive> detect_drives(const DriveMap& map)
{
    std::vector<HostDrive> drives;
    for (const auto& [letter, dir] : map) {
        const char upper = platform::upper_case(letter);
        if (upper < 'A' || upper > 'Z' || dir.empty() || dir[0] != '/') continue;
        char resolved[PATH_MAX];
        if (!::realpath(dir.c_str(), resolved)) continue;
        struct stat st {};
        if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        drives.push_back(HostDrive{upper, resolved, platform::drive_flag::Present | platform::drive_flag::Shown});
    }
    return drives;
}

// A device without a configured path gets no entry, rather than an empty one.
std::map<std::string, std::string> configured_devices(platform::Profile& profile)
{
    std::map<std::string, std::string> devices;
    for (const char* name : {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"}) {
        const std::string path = profile.get_string("Devices", name, "");
        if (!path.empty()) devices[name] = path;
    }
    return devices;
}

} // namespace host
