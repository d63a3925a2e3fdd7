/*
 * Tracks one current directory and lets enter move to a drive's root or to a directory added
 * earlier. Added and requested paths both go through resolve, so they are compared in the same
 * form; a relative path depends on the current directory at the time of the call.
 */
#include "platform/memory_working_directory.h"

#include <vector>

namespace platform {
namespace {

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

void MemoryWorkingDirectory::add_directory(std::string_view path) { m_known.insert(resolve(path)); }

// An absolute upper-case path for a path given absolute or relative; ".." goes up one level.
std::string MemoryWorkingDirectory::resolve(std::string_view path) const
{
    std::string p = upper(path);
    for (char& c : p)
        if (c == '/') c = '\\';
    std::string drive = m_current.substr(0, 2);
    std::string rest;
    if (p.size() >= 2 && p[1] == ':') {
        drive = p.substr(0, 2);
        rest = p.substr(2);
        // Just one current directory is kept, so another drive starts at its root: from C:\A,
        // "C:B" gives C:\A\B but "D:B" gives D:\B. Doubled backslashes vanish below as empty
        // parts.
        if (rest.empty() || rest[0] != '\\') rest = (drive == m_current.substr(0, 2) ? m_current.substr(2) : "\\") + "\\" + rest;
    } else if (!p.empty() && p[0] == '\\') {
        rest = p;
    } else {
        rest = m_current.substr(2) + "\\" + p;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t bs = rest.find('\\', start);
        std::string part = rest.substr(start, bs == std::string::npos ? std::string::npos : bs - start);
        if (part == "..") {
            // At the root ".." has nothing to remove, so "C:\.." stays C:\.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (bs == std::string::npos) break;
        start = bs + 1;
    }
    std::string out = drive + "\\";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    return out;
}

bool MemoryWorkingDirectory::enter(std::string_view path)
{
    const std::string target = resolve(path);
    // A root such as "C:\" is three characters long and needs no entry in m_known. A refused path
    // leaves m_current as it was.
    if (target.size() > 3 && !m_known.contains(target)) return false;
    m_current = target;
    return true;
}

} // namespace platform
