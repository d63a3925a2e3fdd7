#include "host/instance_lock.h"

#include "dll/bl_dll.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace host {

InstanceLock::InstanceLock(std::string_view program)
{
    // The socket directory is private to the user (mode 0700) and per session, so programs
    // of a test session never see a user's running ones.
    const std::string dir = dll::socket_directory();
    if (dir.empty()) return;
    for (std::size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/" + std::string(program) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace host
