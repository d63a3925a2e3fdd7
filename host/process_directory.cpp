/*
 * Translates between the drive paths a program sees and the host's slash paths. A directory at or
 * below the home is shown on C: and others on Z:, and host_path maps back before enter calls
 * chdir. Nothing is cached, so each call reads the environment afresh.
 */
#include "host/process_directory.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace host {
namespace {

std::string home()
{
    const char* h = std::getenv("HOME");
    std::string dir = h ? h : "";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // An unset HOME and a home of "/" both give empty, which leaves C: unmapped.
    return dir == "/" ? std::string() : dir;
}

std::string as_drive_path(char drive, std::string_view rest)
{
    std::string out{drive, ':'};
    out += rest.empty() ? std::string_view("/") : rest;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

} // namespace

std::string ProcessDirectory::current()
{
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return "C:\\";
    const std::string cwd = buf;
    const std::string h = home();
    // The added slash keeps /home/annex from matching a home of /home/ann, while /home/ann/src
    // becomes C:\src.
    if (!h.empty() && (cwd == h || cwd.starts_with(h + "/"))) return as_drive_path('C', std::string_view(cwd).substr(h.size()));
    return as_drive_path('Z', cwd);
}

std::string ProcessDirectory::host_path(std::string_view path)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.size() < 2 || p[1] != ':') return p;
    const char drive = static_cast<char>(p[0] & ~0x20);
    std::string rest = p.substr(2);
    // C:src is taken from the drive's root, as C:/src.
    if (rest.empty() || rest[0] != '/') rest = "/" + rest;
    if (drive == 'C' && !home().empty()) return home() + (rest == "/" ? "" : rest);
    if (drive == 'Z') return rest;
    return p; // a drive this stand-in does not know: left as given, so it is not found
}

bool ProcessDirectory::enter(std::string_view path)
{
    const std::string target = host_path(path);
    return !target.empty() && ::chdir(target.c_str()) == 0;
}

} // namespace host
