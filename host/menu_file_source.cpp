/*
 * Finds, opens and creates menu files on the host's file system. A lookup turns backslashes into
 * slashes, chooses the directories to try, matches the last component in each and hands back an
 * open file with its absolute path, which a later reopen takes without searching. The functions at
 * the end build the search lists and default path, and write a new file that gets its final name
 * only after its text is synced.
 */
#include "host/menu_file_source.h"

#include "host/host_names.h"
#include "host/host_services.h"
#include "host/host_temporary_files.h"
#include "host/xdg_directories.h"
#include "platform/dos_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

namespace fs = std::filesystem;

class HostMenuFile : public platform::MenuFile {
public:
    // Takes ownership of fd; copying is deleted because a second owner would close the same
    // descriptor twice.
    explicit HostMenuFile(int fd) : m_fd(fd) {}
    ~HostMenuFile() override { ::close(m_fd); }
    HostMenuFile(const HostMenuFile&) = delete;
    HostMenuFile& operator=(const HostMenuFile&) = delete;

    platform::FileStamp stamp() override
    {
        const struct stat* st = status();
        if (!st) return {};
        return platform::FileStamp{static_cast<std::int64_t>(st->st_mtim.tv_sec),
                                   static_cast<std::int64_t>(st->st_mtim.tv_nsec)};
    }
    std::uint64_t length() override
    {
        const struct stat* st = status();
        // A negative size would wrap to a huge unsigned length, so it counts as 0, as a failed
        // fstat does.
        if (!st || st->st_size < 0) return 0;
        return static_cast<std::uint64_t>(st->st_size);
    }
    // One successful read ends the loop, even if it fills less than max; 0 means end of file. Only
    // a read interrupted by a signal is repeated.
    std::optional<std::size_t> read(char* into, std::size_t max) override
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, into, max);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return std::nullopt;
        }
    }

private:
    // The file's status, asked for once per open: the stamp and the length a load takes
    // come from the same moment, and cost one system call.
    const struct stat* status()
    {
        if (!m_status_read) {
            // Set whatever fstat returns, so a failure is remembered too and not retried.
            m_status_read = true;
            m_status_ok = ::fstat(m_fd, &m_status) == 0;
        }
        return m_status_ok ? &m_status : nullptr;
    }

    int m_fd;
    struct stat m_status {};
    bool m_status_read = false;
    bool m_status_ok = false;
};

// Opens a regular file for reading. O_NONBLOCK keeps a named pipe or device from blocking the
// open; such files are refused.
std::unique_ptr<platform::MenuFile> open_regular(const std::string& path)
{
    const int fd = open_regular_file(path);
    if (fd < 0) return nullptr;
    return std::make_unique<HostMenuFile>(fd);
}

// Makes dir and the directories above it that are missing, each with mode 0700.
bool make_private_directories(const std::string& dir)
{
    struct stat st {};
    // stat succeeded here, so errno must be set by hand for the caller that reports it.
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    const std::size_t slash = dir.rfind('/');
    // Parents come first: with only /home/u present, /home/u/a/b makes a, then b. The recursion
    // stops at the root or at a name without a slash.
    if (slash != std::string::npos && slash > 0 && !make_private_directories(dir.substr(0, slash))) return false;
    // Another process may make the directory between the stat and the mkdir, so EEXIST counts as
    // success.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string absolute(const std::string& path)
{
    std::error_code ec;
    const fs::path abs = fs::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

} // namespace

std::unique_ptr<platform::MenuFile> HostMenuSource::open(std::string_view name, std::string& full_path)
{
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty()) return nullptr;
    std::vector<fs::path> dirs;
    std::string leaf = path;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        // For "/x.mnu" the part before the slash is empty, so the root is named explicitly.
        dirs.emplace_back(slash == 0 ? std::string("/") : path.substr(0, slash));
        leaf = path.substr(slash + 1);
    } else {
        for (const std::string& dir : m_search) dirs.emplace_back(dir);
    }
    if (leaf.empty()) return nullptr;
    for (const fs::path& dir : dirs) {
        const auto entry = find_in_host_dir(dir.string(), leaf);
        if (!entry) continue;
        const std::string found = (dir / *entry).string();
        // A match that cannot be opened as a regular file does not end the search; the next
        // directory is tried. full_path is set only on success.
        if (auto file = open_regular(found)) {
            full_path = absolute(found);
            return file;
        }
    }
    return nullptr;
}

std::unique_ptr<platform::MenuFile> HostMenuSource::reopen(std::string_view full_path)
{
    if (full_path.empty()) return nullptr;
    return open_regular(std::string(full_path));
}

platform::BlockFault HostMenuSource::get_block(platform::MenuBlock& block, std::size_t size)
{
    return block.allocate(size) ? platform::BlockFault::None : platform::BlockFault::Allocate;
}

std::vector<std::string> menu_search_directories(const std::string& profile_path)
{
    std::vector<std::string> dirs = {"."};
    const std::size_t slash = profile_path.rfind('/');
    // "/a/win.ini" adds "/a" and "/win.ini" adds "/"; a bare name adds nothing, as "." already
    // covers it.
    if (slash != std::string::npos) dirs.push_back(profile_path.substr(0, slash == 0 ? 1 : slash));
    const std::string program = program_directory();
    if (!program.empty()) dirs.push_back(program);
    return dirs;
}

std::vector<std::string> default_menu_search_directories()
{
    std::vector<std::string> dirs;
    // The user's directory goes first, so a file there wins over the one in share.
    if (const std::string config = config_home(); !config.empty()) dirs.push_back(config + "/baylark");
    if (const std::string program = program_directory(); !program.empty())
        dirs.push_back((fs::path(program) / ".." / "share" / "baylark").lexically_normal().string());
    return dirs;
}

std::string default_menu_path(std::string_view file_name)
{
    const std::string config = config_home();
    return config.empty() ? std::string() : config + "/baylark/" + std::string(file_name);
}

bool write_new_menu_file(const std::string& path, std::string_view text, std::string& problem)
{
    auto failed = [&problem](int error) {
        problem = std::strerror(error);
        return false;
    };
    const std::size_t slash = path.rfind('/');
    // A bare name or a file directly in the root is refused with EINVAL.
    if (slash == std::string::npos || slash == 0) return failed(EINVAL);
    const std::string dir = path.substr(0, slash);
    if (!make_private_directories(dir)) return failed(errno);
    // The text goes to a file without a name, which is linked in when complete: a killed
    // write leaves nothing, and a link never replaces a file that is there.
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    // Without a linkable anonymous file, a named temporary in the same directory is used, since a
    // hard link cannot cross file systems.
    const bool anonymous = fd >= 0 && can_link_anonymous();
    std::string temp;
    if (!anonymous) {
        if (fd >= 0) ::close(fd);
        temp = temp_name(dir);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return failed(errno);
    }
    int error = 0;
    for (std::size_t done = 0; done < text.size() && error == 0;) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write may take only part of the text, so the next one starts at done.
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR) error = errno;
    }
    // Synced before linking, so the final name is not given to text that failed to reach the disk.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error == 0) {
        // The /proc entry is itself a symbolic link; AT_SYMLINK_FOLLOW makes linkat link the open
        // file behind it.
        const int linked = anonymous ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD,
                                                path.c_str(), AT_SYMLINK_FOLLOW)
                                     : ::link(temp.c_str(), path.c_str());
        // Kept now, because close and unlink below may change errno.
        if (linked != 0) error = errno;
    }
    ::close(fd);
    // Dropped on success too: the file then lives on under path.
    if (!temp.empty()) ::unlink(temp.c_str());
    return error == 0 || failed(error);
}

} // namespace host
