#include "platform/file_system_directory.h"

#include "platform/dos_names.h"

namespace platform {

std::string FileSystemDirectory::current() { return current_drive_and_directory(m_fs); }

bool FileSystemDirectory::enter(std::string_view path)
{
    auto dos = parse_dos_path(path, m_fs.current_drive());
    // The directory first: a drive is selected only when its directory could be entered.
    return dos && m_fs.change_directory(*dos) && m_fs.select_drive(dos->drive);
}

std::string FileSystemDirectory::host_path(std::string_view path)
{
    // A bare name stays as given, so that it is searched for.
    if (path.find_first_of(":\\/") == std::string_view::npos) return std::string(path);
    auto dos = parse_dos_path(path, m_fs.current_drive());
    if (!dos) return std::string(path);
    return m_fs.host_path(*dos).value_or(std::string(path));
}

} // namespace platform
