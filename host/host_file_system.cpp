/*
 * Keeps the drive table and each drive's current directory, and carries out the directory
 * operations on them. DOS paths go through resolve, which yields a drive index, components and a
 * host path; the methods then check that result and make the system call. Current directories
 * exist only as component lists in m_drives, so changing one never touches the process's working
 * directory.
 */
#include "host/host_file_system.h"

#include "host/host_name_resolution.h"
#include "host/host_temporary_files.h"

#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace host {

using platform::DosPath;

// The text before each colon is one entry: "/bin::/usr/bin" gives "/bin" and "/usr/bin". Without a
// further colon, substr takes the rest and the loop ends.
std::vector<std::string> split_search_path(std::string_view path)
{
    std::vector<std::string> dirs;
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (!dir.empty()) dirs.push_back(dir);
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return dirs;
}

HostFileSystem::HostFileSystem(std::vector<HostDrive> drives, std::map<std::string, std::string> devices,
                               std::string program_dir, std::vector<std::string> search_path)
    : m_devices(std::move(devices)), m_program_dir(std::move(program_dir)), m_search_path(std::move(search_path))
{
    for (HostDrive& d : drives) {
        const char letter = platform::upper_case(d.letter);
        if (letter < 'A' || letter > 'Z') continue;
        // The slot index is the letter's distance from 'A', so C goes to slot 2. Of two drives
        // with the same letter, the later one wins; letters outside A to Z are dropped.
        m_drives[static_cast<std::size_t>(letter - 'A')] = Drive{std::move(d), {}};
    }
    // Stops at the first filled slot; with no drives at all m_current stays 0.
    for (std::size_t i = 0; i < m_drives.size() && !m_current; ++i)
        if (m_drives[i]) m_current = static_cast<char>('A' + i);
    m_user = HostUser::of_process();
    m_umask = process_umask();
}

const HostFileSystem::Drive* HostFileSystem::drive(char letter) const
{
    letter = platform::upper_case(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    const auto& d = m_drives[static_cast<std::size_t>(letter - 'A')];
    return d ? &*d : nullptr;
}

// Shares the lookup of the const overload. Casting const away is valid because this overload is
// only called on a non-const object.
HostFileSystem::Drive* HostFileSystem::drive(char letter)
{
    return const_cast<Drive*>(static_cast<const HostFileSystem*>(this)->drive(letter));
}

std::string HostFileSystem::host_of(const Drive& d, const std::vector<std::string>& components) const
{
    std::string out = d.info.root;
    for (const std::string& c : components) out = join_host_path(out, c);
    return out;
}

platform::DriveTable HostFileSystem::drive_table() const
{
    // The drives never change; their kinds come from the mount table, read the first time.
    if (!m_table) {
        std::vector<std::string> roots;
        for (const auto& d : m_drives)
            if (d) roots.push_back(d->info.root);
        const std::vector<std::uint8_t> kinds = drive_kinds(roots);
        platform::DriveTable table{};
        // The kinds come back in the order of roots, which skips empty slots, so k advances only
        // on a filled one: with C and Z alone, slot 2 takes kinds[0] and slot 25 takes kinds[1].
        for (std::size_t i = 0, k = 0; i < m_drives.size(); ++i)
            if (m_drives[i]) table[i] = static_cast<std::uint8_t>(m_drives[i]->info.flags | kinds[k++]);
        m_table = table;
    }
    return *m_table;
}

bool HostFileSystem::select_drive(char letter)
{
    if (!drive(letter)) return false;
    m_current = platform::upper_case(letter);
    return true;
}

std::optional<std::string> HostFileSystem::current_directory(char letter) const
{
    const Drive* d = drive(letter);
    if (!d) return std::nullopt;
    return platform::join_components(d->current);
}

// Sets the current directory of the drive named in the path without selecting that drive. Search
// permission is checked here, as no chdir is made that would test it.
bool HostFileSystem::change_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return false;
    struct stat st {};
    if (::stat(place->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (::access(place->host.c_str(), X_OK) != 0) return false;
    Drive& d = *m_drives[place->drive];
    d.current = std::move(place->components);
    return true;
}

bool HostFileSystem::make_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || place->exists || place->components.empty()) return false;
    // The kernel takes the umask off 0777. A missing parent makes mkdir fail, since only the one
    // directory is created.
    return ::mkdir(place->host.c_str(), 0777) == 0;
}

bool HostFileSystem::remove_directory(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists || place->components.empty()) return false;
    // A drive's current directory cannot be removed, as with DOS.
    for (const auto& d : m_drives) {
        if (!d) continue;
        const std::string current = host_of(*d, d->current);
        if (current == place->host) return false;
    }
    return ::rmdir(place->host.c_str()) == 0;
}

std::optional<platform::FreeSpace> HostFileSystem::free_space(char letter)
{
    const Drive* d = drive(letter);
    if (!d) return std::nullopt;
    struct statvfs vfs {};
    if (::statvfs(d->info.root.c_str(), &vfs) != 0) return std::nullopt;
    platform::FreeSpace space;
    // f_bavail counts the blocks open to ordinary users, leaving out those reserved for the
    // superuser.
    space.available_clusters = vfs.f_bavail;
    const std::uint64_t cluster = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // A block is expressed in 512-byte sectors where it divides evenly: 4096 becomes 8 sectors of
    // 512. Otherwise the whole block counts as one sector, so the product of the two fields is the
    // block size either way.
    if (cluster % 512 == 0) {
        space.bytes_per_sector = 512;
        space.sectors_per_cluster = cluster / 512;
    } else {
        space.bytes_per_sector = cluster;
        space.sectors_per_cluster = 1;
    }
    return space;
}

} // namespace host
