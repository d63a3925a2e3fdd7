#include "host/host_rename_rules.h"

#include "host/host_file_system.h"
#include "host/host_name_resolution.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

using platform::DosPath;

bool rename_without_replacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No exchange flags on this file system: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool HostFileSystem::remove_file(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return false;
    struct stat st {};
    if (::lstat(place->host.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
    // Only regular files are deleted; a link counts as the file it names.
    struct stat target {};
    if (::stat(place->host.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || !writable(target)) return false;
    if (::unlink(place->host.c_str()) != 0) return false;
    note_removed(place->host);
    return true;
}

platform::RenameResult HostFileSystem::rename_file(const DosPath& from, const DosPath& to, platform::Replace replace)
{
    using platform::RenameResult;
    auto source = resolve(from);
    auto target = resolve(to);
    if (!source || !source->exists || !target || target->components.empty()) return RenameResult::Failed;
    struct stat sst {}, followed {};
    // Only regular files are renamed; a link counts as the file it names.
    if (::lstat(source->host.c_str(), &sst) != 0 || !(S_ISREG(sst.st_mode) || S_ISLNK(sst.st_mode)) ||
        ::stat(source->host.c_str(), &followed) != 0 || !S_ISREG(followed.st_mode))
        return RenameResult::Failed;
    std::string target_host = target->host;
    auto renamed = [&](const std::string& to) {
        note_removed(source->host);
        note_made(to);
        return RenameResult::Done;
    };
    if (target->exists) {
        struct stat tst {};
        if (::lstat(target->host.c_str(), &tst) == 0 && tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino) {
            // The same file under another letter case: the new name is the one written.
            const std::size_t sep = to.path.find_last_of("\\/");
            const std::string written = sep == std::string::npos ? to.path : to.path.substr(sep + 1);
            target_host = join_host_path(target->host.substr(0, target->host.rfind('/')), written);
            if (target_host == source->host) return RenameResult::Done;
            if (::rename(source->host.c_str(), target_host.c_str()) == 0) return renamed(target_host);
            return RenameResult::Failed;
        }
        if (replace == platform::Replace::Never) return RenameResult::Failed;
        struct stat fst {};
        if (::stat(target->host.c_str(), &fst) == 0 && (S_ISDIR(fst.st_mode) || !writable(fst)))
            return RenameResult::Failed;
        if (::rename(source->host.c_str(), target_host.c_str()) == 0) return renamed(target_host);
    } else {
        // Never over a file that is there under this name now (one the same operation made, or
        // the same name in another letter case on a file system that ignores letter case).
        if (rename_without_replacing(source->host, target_host)) return renamed(target_host);
    }
    return errno == EXDEV ? RenameResult::CrossDevice : RenameResult::Failed;
}

bool HostFileSystem::same_file(const DosPath& a, const DosPath& b)
{
    auto pa = resolve(a);
    auto pb = resolve(b);
    if (!pa || !pb || !pa->exists || !pb->exists) return false;
    struct stat sa {}, sb {};
    return ::stat(pa->host.c_str(), &sa) == 0 && ::stat(pb->host.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace host
