/*
 * Makes and recognises the names of temporary files and deletes those left behind. temp_name() and
 * is_temporary_name() must agree on the form, the prefix and 12 lowercase hexadecimal digits, or
 * leftovers would not be recognised. A file lock tells a temporary file in use from a leftover.
 */
#include "host/host_temporary_files.h"

#include "host/host_name_resolution.h"

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

std::string temp_name(const std::string& dir)
{
    // One generator for each thread, so no lock is needed around it.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    // The mask keeps 48 bits, which are exactly 12 hexadecimal digits with leading zeros. With the
    // 9 characters of the prefix and the NUL that makes 22 of the 32 bytes.
    std::snprintf(suffix, sizeof suffix, "%.*s%012llx", static_cast<int>(CopyTempPrefix.size()), CopyTempPrefix.data(),
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return join_host_path(dir, suffix);
}

bool can_link_anonymous()
{
    static const bool ok = ::access("/proc/self/fd", X_OK) == 0;
    return ok;
}

mode_t process_umask()
{
    static const mode_t mask = [] {
        // Read from /proc: asking umask() means setting it, which would race with other threads.
        if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                unsigned value = 0;
                // The value is octal: "0022" is read as 022.
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    std::fclose(f);
                    return static_cast<mode_t>(value & 0777);
                }
            }
            std::fclose(f);
        }
        // Reached only when /proc gives no answer: the mask is set and put straight back, as
        // umask() has no way just to ask.
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

bool is_temporary_name(std::string_view name, std::string_view prefix)
{
    // The prefix and exactly the 12 hexadecimal digits this system puts after it.
    if (name.size() != prefix.size() + 12 || name.substr(0, prefix.size()) != prefix) return false;
    // Uppercase digits are refused, since temp_name() writes only lowercase ones.
    for (char c : name.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void remove_stale_temporaries(int dirfd, std::string_view name, std::string_view prefix)
{
    if (!is_temporary_name(name, prefix)) return;
    const std::string entry(name);
    // O_NOFOLLOW refuses a link under this name, and O_NONBLOCK keeps a named pipe from holding up
    // the open.
    const int fd = ::openat(dirfd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    // st describes the file that was opened, now the one under the name once the lock is held.
    // They must be the same inode, because the name may have passed to another file in between.
    struct stat st {}, now {};
    // Only our own regular files that no live process holds locked.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirfd, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlinkat(dirfd, entry.c_str(), 0);
    ::close(fd);
}

} // namespace host
