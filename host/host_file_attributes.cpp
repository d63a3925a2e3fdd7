/*
 * Translates between Linux file status and the DOS attributes and stamps the file service reports.
 * Write permission is judged from the mode bits and the user and groups captured in a HostUser, so
 * no access call is made per entry. The HostFileSystem methods resolve a DOS path first, then read
 * its status with stat, which follows links, and pass it to the free functions.
 */
#include "host/host_file_attributes.h"

#include "host/host_file_system.h"

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace host {

using platform::DosPath;
namespace attr = platform::attr;

platform::DosStamp dos_stamp_of(const struct stat& st)
{
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
    // A time that cannot be converted gives an empty stamp.
    std::tm tm{};
    const std::time_t t = st.st_mtim.tv_sec;
    if (!localtime_r(&t, &tm)) return {};
    return platform::pack_dos_stamp(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

HostUser HostUser::of_process()
{
    HostUser user;
    user.uid = ::geteuid();
    // Asked with size 0, getgroups only returns the count; the second call fills the list. If that
    // one fails, its -1 becomes 0 and the list is left empty.
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        user.groups.resize(static_cast<std::size_t>(n));
        user.groups.resize(static_cast<std::size_t>(std::max(0, ::getgroups(n, user.groups.data()))));
    }
    // POSIX leaves open whether getgroups includes the effective group, so it is added here; a
    // duplicate does no harm to the search in may_write.
    user.groups.push_back(::getegid());
    return user;
}

bool HostUser::may_write(const struct stat& st) const
{
    if (uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    // The first class that matches decides, as in the kernel: an owner faced with mode 0464 may
    // not write, even if the group could.
    if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

std::uint8_t host_attributes(std::string_view name, const struct stat& st, const HostUser& user)
{
    std::uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= attr::Directory;
    else if (!user.may_write(st)) a |= attr::ReadOnly;
    if (!name.empty() && name[0] == '.' && !platform::is_dot_entry(name)) a |= attr::Hidden;
    return a;
}

bool HostFileSystem::writable(const struct stat& st) const { return m_user.may_write(st); }

std::uint8_t HostFileSystem::attributes_of(std::string_view name, const struct stat& st) const
{
    return host_attributes(name, st, m_user);
}

std::optional<std::uint8_t> HostFileSystem::attributes(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return std::nullopt;
    struct stat st {};
    if (::stat(place->host.c_str(), &st) != 0) return std::nullopt;
    // A drive's root has no components, so it gets an empty name and is never hidden.
    return attributes_of(place->components.empty() ? std::string_view() : place->components.back(), st);
}

bool HostFileSystem::set_attributes(const DosPath& path, std::uint8_t attributes)
{
    auto place = resolve(path);
    if (!place || !place->exists) return false;
    struct stat st {};
    if (::stat(place->host.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only turns 0664 into 0444; clearing it gives back only the owner's bit, 0644.
    // The other DOS bits are ignored, and a directory reports success unchanged.
    if (attributes & attr::ReadOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (!writable(st)) mode |= S_IWUSR;
    // Without a change chmod is skipped, since it would fail on a file owned by someone else.
    if (mode == (st.st_mode & 07777)) return true;
    return ::chmod(place->host.c_str(), mode) == 0;
}

} // namespace host
