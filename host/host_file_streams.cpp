#include "host/host_file_streams.h"

#include "host/host_file_attributes.h"
#include "host/host_file_system.h"
#include "host/host_names.h"
#include "host/host_rename_rules.h"
#include "host/host_temporary_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace host {

using platform::DosPath;

// A write may take fewer bytes than asked, so the pointer and the remaining size advance by what
// was taken: of 100 bytes with 60 written, the next call offers the last 40.
bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

HostReadStream::~HostReadStream() { ::close(m_fd); }

// Taken from the open descriptor rather than the path, so it describes the file being read even if
// its name has since gone to another.
std::optional<std::uint64_t> HostReadStream::length()
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

platform::DosStamp HostReadStream::stamp()
{
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 ? dos_stamp_of(st) : platform::DosStamp{};
}

// Returns the bytes read, 0 at the end of the file and a negative value on an error; a short count
// is passed on, so callers read until 0.
long long HostReadStream::read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

HostFileStream::~HostFileStream()
{
    // After commit the descriptor is already closed and set to -1. A failed commit leaves m_done
    // false, so a named temporary is still unlinked here.
    if (m_fd >= 0) ::close(m_fd);
    if (!m_done && !m_temp.empty()) ::unlink(m_temp.c_str());
}

// Only records the values, because later writes would change the modification time again. A source
// that is not a HostReadStream leaves the times unset. For a new target, a source mode of 0775
// under umask 022 gives 0755.
void HostFileStream::copy_stamp(platform::ReadStream& source)
{
    if (auto* host = dynamic_cast<HostReadStream*>(&source)) {
        struct stat st {};
        if (::fstat(host->fd(), &st) == 0) {
            m_times[0] = st.st_atim;
            m_times[1] = st.st_mtim;
            m_has_times = true;
            // A new file gets the source's permission bits, as far as the umask allows and
            // without set-id bits; a replaced one keeps its own.
            if (!m_target.replacing) m_target.mode = st.st_mode & 0777 & ~m_target.umask;
        }
    }
}

bool HostFileStream::commit()
{
    // Times and mode are set through the descriptor before the file gets its name, so nobody finds
    // it at the target path with the 0600 mode it was created with.
    if (m_has_times) ::futimens(m_fd, m_times);
    ::fchmod(m_fd, m_target.mode);
    // A replaced file keeps its owner and group where the host lets us.
    if (m_target.replacing && ::fchown(m_fd, m_target.owner, m_target.group) != 0)
        if (::fchown(m_fd, static_cast<uid_t>(-1), m_target.group) != 0) { /* kept as ours */ }
    // The naming step must come before the close: an anonymous file can only be linked while its
    // descriptor is open.
    const bool ok = m_temp.empty() ? commit_anonymous() : commit_named();
    const int fd = m_fd;
    // Cleared before closing so that the destructor cannot close the same number again, which
    // might by then belong to another file.
    m_fd = -1;
    const bool closed = ::close(fd) == 0;
    if (!ok) return false;
    // The target now has its name, so m_done is set and the callback runs even when close reported
    // an error; that error still reaches the caller as false.
    m_done = true;
    if (m_on_commit) m_on_commit();
    return closed;
}

bool HostFileStream::commit_anonymous()
{
    // The /proc entry is a link to the open file; AT_SYMLINK_FOLLOW makes linkat link the file
    // itself instead of that entry.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    if (!m_target.replacing)
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.host.c_str(), AT_SYMLINK_FOLLOW) == 0;
    // linkat never replaces an existing name, so a replacement is linked under a temporary name
    // and then renamed over the target, which swaps it in one step. A taken temporary name is
    // retried up to 16 times; any other error ends the attempt.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = temp_name(m_target.dir);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(temp.c_str(), m_target.host.c_str()) == 0) return true;
        ::unlink(temp.c_str());
        return false;
    }
    return false;
}

// On false the temporary file stays where it is, and the destructor removes it.
bool HostFileStream::commit_named()
{
    if (m_target.replacing) return ::rename(m_temp.c_str(), m_target.host.c_str()) == 0;
    return rename_without_replacing(m_temp, m_target.host);
}

HostDeviceStream::~HostDeviceStream()
{
    if (m_fd >= 0) ::close(m_fd);
}

// The descriptor is given up whatever close returns, so a stream is committed once and cannot be
// written to afterwards.
bool HostDeviceStream::commit()
{
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
}

std::unique_ptr<platform::ReadStream> HostFileSystem::open_read(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || !place->exists) return nullptr;
    // Only regular files are read, and a special file never blocks the open.
    const int fd = open_regular_file(place->host);
    if (fd < 0) return nullptr;
    return std::make_unique<HostReadStream>(fd);
}

// Returns null for a drive's root, for an existing target that is not a regular file or may not be
// written, and when no file can be created in the directory. The temporary is made in the target's
// own directory, because link and rename do not work across file systems.
std::unique_ptr<platform::WriteStream> HostFileSystem::create_file(const DosPath& path)
{
    auto place = resolve(path);
    if (!place || place->components.empty()) return nullptr;
    HostFileStream::Target target;
    target.host = place->host;
    // For "/a.txt" the last slash is at 0 and the cut leaves an empty string, hence the "/" below.
    target.dir = place->host.substr(0, place->host.rfind('/'));
    if (target.dir.empty()) target.dir = "/";
    target.umask = m_umask;
    // A new file starts from 0666 less the umask, 0644 for 022, unless copy_stamp supplies the
    // source's bits.
    target.mode = 0666 & ~m_umask;
    if (place->exists) {
        struct stat st {};
        if (::stat(place->host.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) || !writable(st)) return nullptr;
            target.replacing = true;
            target.mode = st.st_mode & 07777; // a replaced file keeps its permissions and owner
            target.owner = st.st_uid;
            target.group = st.st_gid;
        } else if (::lstat(place->host.c_str(), &st) == 0) {
            return nullptr; // a dangling link is not replaced by a copy
        }
    }
    // The path is copied into the callback because target is moved into the stream. The callback
    // also holds this, so the file system must outlive the stream.
    auto made = [this, host = target.host] { note_made(host); };
    if (can_link_anonymous()) {
        const int fd = ::open(target.dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // A replacing copy gets a name for the moment of its rename: locked, so that no
            // other operation takes it for a leftover meanwhile.
            if (target.replacing) ::flock(fd, LOCK_EX | LOCK_NB);
            return std::make_unique<HostFileStream>(fd, std::string(), std::move(target), made);
        }
        // These three errors mean that the kernel or file system has no O_TMPFILE, and the named
        // temporary below is tried. Others, such as a missing permission, would stop that too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return nullptr;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = temp_name(target.dir);
        // O_EXCL makes the open fail on a name already in use instead of sharing it; only that
        // case draws another name.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Held while the copy lives, so that a later operation never takes it for a leftover.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return std::make_unique<HostFileStream>(fd, std::move(temp), std::move(target), made);
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

std::unique_ptr<platform::WriteStream> HostFileSystem::open_device(std::string_view device)
{
    auto it = m_devices.find(platform::upper_text(device));
    if (it == m_devices.end()) return nullptr;
    // Opened without waiting: a printer pipe nobody reads (ENXIO) or a port that waits for its
    // line fails at once, as a printer that is not ready; the writes then wait as a busy
    // printer makes them.
    const int fd = ::open(it->second.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<HostDeviceStream>(fd);
}

bool HostFileSystem::copy_data(platform::ReadStream& from, platform::WriteStream& to)
{
    auto* source = dynamic_cast<HostReadStream*>(&from);
    auto* target = dynamic_cast<HostFileStream*>(&to);
    if (source && target) {
        // The kernel's copy: no trip through user memory, and a reflink where the file system has one.
        for (;;) {
            // With null offsets both descriptors' own positions advance, so each call goes on
            // where the last one stopped.
            const ssize_t n = ::copy_file_range(source->fd(), nullptr, target->fd(), nullptr, 1 << 30, 0);
            if (n == 0) return true;
            if (n > 0) continue;
            if (errno == EINTR) continue;
            // The kernel cannot copy between these two files; the loop below takes over from the
            // current positions, keeping what was already copied.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
            return false;
        }
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const long long n = from.read(buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0 || !to.write(buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}

} // namespace host
