#include "host/host_drives.h"

#include "platform/profile.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace host {

DriveMap configured_drives(platform::Profile& profile, const std::string& home)
{
    DriveMap map;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string dir = profile.get_string("Drives", std::string(1, letter), "");
        if (!dir.empty()) map[letter] = dir;
    }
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

// The mount that holds the path: the longest mount point above it.
std::optional<Mount> mount_of(const std::string& path)
{
    std::ifstream table("/proc/self/mountinfo");
    std::optional<Mount> best;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, word;
        fields >> id >> parent >> device >> root >> point;
        while (fields >> word && word != "-") {}
        std::string type;
        fields >> type;
        Mount m{unescape_mount_path(point), device, type};
        if (under(path, m.point) && (!best || m.point.size() >= best->point.size())) best = m;
    }
    return best;
}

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

std::uint8_t drive_flags_for(const std::string& root)
{
    std::uint8_t flags = platform::drive_flag::Present | platform::drive_flag::Shown;
    if (auto m = mount_of(root)) {
        if (is_remote_fs_type(m->type)) flags |= platform::drive_flag::Remote;
        else if (on_removable_device(m->device)) flags |= platform::drive_flag::Removable;
    }
    return flags;
}

std::vector<HostDrive> detect_drives(const DriveMap& map)
{
    std::vector<HostDrive> drives;
    for (const auto& [letter, dir] : map) {
        const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
        if (upper < 'A' || upper > 'Z' || dir.empty() || dir[0] != '/') continue;
        char resolved[PATH_MAX];
        if (!::realpath(dir.c_str(), resolved)) continue;
        struct stat st {};
        if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        drives.push_back(HostDrive{upper, resolved, drive_flags_for(resolved)});
    }
    return drives;
}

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
