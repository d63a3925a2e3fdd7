#include "host/profile_file.h"

#include "platform/ini_text.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

std::string read_all(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    return text.str();
}

void make_parent_dirs(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

bool write_atomically(const std::string& path, const std::string& text)
{
    make_parent_dirs(path);
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st{};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string ProfileFile::get_string(std::string_view section, std::string_view key, std::string_view fallback)
{
    return platform::ini_get(read_all(m_path), section, key).value_or(std::string(fallback));
}

bool ProfileFile::write_string(std::string_view section, std::string_view key, std::string_view value)
{
    // A profile the user may not write is left alone.
    if (::access(m_path.c_str(), F_OK) == 0 && ::access(m_path.c_str(), W_OK) != 0) return false;
    return write_atomically(m_path, platform::ini_set(read_all(m_path), section, key, value));
}

std::string default_profile_path()
{
    if (const char* p = std::getenv("BAYLARK_WININI"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/baylark/win.ini";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/baylark/win.ini";
}

} // namespace host
