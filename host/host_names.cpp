/*
 * Looks up names in host directories and reads files through raw descriptors. open_regular_file
 * does the type check that read_regular_file builds on, and its EINVAL is what read_regular_file
 * turns into a message of its own. read_and_close instead takes a descriptor from its caller and
 * skips the type and size checks.
 */
#include "host/host_names.h"

#include "platform/dos_names.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

std::optional<std::string> find_in_host_dir(const std::string& dir, std::string_view name)
{
    std::string exact = dir;
    if (exact.empty() || exact.back() != '/') exact += '/';
    exact += name;
    struct stat st {};
    // lstat does not follow links, so a dangling link is found too. The name comes back as it was
    // asked for, even where the file system itself ignores letter case.
    if (::lstat(exact.c_str(), &st) == 0) return std::string(name);
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(handle)) {
        const std::string_view entry(e->d_name);
        // readdir has no fixed order, so the whole directory is scanned and the smallest match
        // kept: asked for "readme" with "Readme" and "README" present, the answer is "README".
        if (platform::same_name(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    ::closedir(handle);
    return best;
}

int open_regular_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which could overwrite errno; a failed fstat is reported the same way.
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit, std::string& problem)
{
    const int fd = open_regular_file(path);
    if (fd < 0) {
        problem = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        return std::nullopt;
    }
    const std::string too_large = "larger than " + std::to_string(limit >> 20) + " MiB";
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        problem = too_large;
        return std::nullopt;
    }
    // One buffer sized by the file; a file that grows while it is read stops one byte past the limit.
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The text is taken before close, which may change errno.
            problem = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > limit) {
            ::close(fd);
            problem = too_large;
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

std::string read_and_close(int fd)
{
    std::string text;
    if (fd < 0) return text;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // An error ends the loop as the end of the file does: the caller gets what was read so
        // far.
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

} // namespace host
