/*
 * Builds the file service's default behaviour and two helpers on its virtual calls, so a host
 * overrides these members only when it can do better. The listing and walk searches both go
 * through find(), and open_located chains locate(), parse_dos_path and open_read.
 */
#include "platform/file_system.h"

#include "platform/dos_names.h"

namespace platform {

bool FileSystem::copy_data(ReadStream& from, WriteStream& to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const long long n = from.read(buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) return false;
        // False can leave the target partly written; committing it or dropping it is left to the
        // caller.
        if (!to.write(buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}

std::vector<FoundFile> FileSystem::find_for_listing(const DosPath& directory, std::string_view pattern,
                                                    std::uint8_t attributes, FindKind kind, FindFields)
{
    return find(directory, pattern, attributes, kind);
}

std::unique_ptr<DetailReader> FileSystem::detail_reader(const DosPath&) { return nullptr; }

std::vector<FoundFile> FileSystem::find_for_walk(const DosPath& directory)
{
    std::vector<FoundFile> found = find(directory, "*.*", attr::Directory, FindKind::DirectoriesOnly);
    // Without this a walk would enter "." again and again and climb back through "..".
    std::erase_if(found, [](const FoundFile& f) { return is_dot_entry(f.name); });
    return found;
}

std::string current_drive_and_directory(const FileSystem& fs)
{
    const char drive = fs.current_drive();
    return drive_and_directory(drive, fs.current_directory(drive).value_or("\\"));
}

std::unique_ptr<ReadStream> open_located(FileSystem& fs, std::string_view name)
{
    auto qualified = fs.locate(name);
    if (!qualified) return nullptr;
    auto path = parse_dos_path(*qualified, fs.current_drive());
    return path ? fs.open_read(*path) : nullptr;
}

} // namespace platform
