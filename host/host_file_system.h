// The DOS-style file service over real directories: drive letters mapped to host directories,
// DOS paths matched case-insensitively while keeping the host's letter case. Its work is
// defined by concern: the drives and directories here, name resolution
// (host_name_resolution), an operation's directory index (host_operation_index), the
// directory search (host_directory_find), attributes (host_file_attributes), streams
// (host_file_streams), the rename and delete rules (host_rename_rules) and temporary files
// (host_temporary_files).
#pragma once
#include "host/host_directory_find.h"
#include "host/host_drives.h"
#include "host/host_file_attributes.h"
#include "host/host_operation_index.h"
#include "host/host_temporary_files.h"
#include "platform/file_system.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <memory>
#include <vector>

namespace host {

class HostFileSystem : public platform::FileSystem {
public:
    // The current drive is the first of the table and every drive's current directory its
    // root. The process's own working directory and umask are never changed.
    HostFileSystem(std::vector<HostDrive> drives, std::map<std::string, std::string> devices,
                   std::string program_dir, std::vector<std::string> search_path);

    platform::DriveTable drive_table() const override;
    char current_drive() const override { return m_current; }
    bool select_drive(char letter) override;
    std::optional<std::string> current_directory(char drive) const override;
    bool change_directory(const platform::DosPath& path) override;
    bool make_directory(const platform::DosPath& path) override;
    bool remove_directory(const platform::DosPath& path) override;
    std::vector<platform::FoundFile> find(const platform::DosPath& directory, std::string_view pattern,
                                          std::uint8_t attributes, platform::FindKind kind) override;
    std::vector<platform::FoundFile> find_for_listing(const platform::DosPath& directory, std::string_view pattern,
                                                      std::uint8_t attributes, platform::FindKind kind,
                                                      platform::FindFields fields) override;
    std::unique_ptr<platform::DetailReader> detail_reader(const platform::DosPath& directory) override;
    std::optional<std::uint8_t> attributes(const platform::DosPath& path) override;
    bool set_attributes(const platform::DosPath& path, std::uint8_t attributes) override;
    bool remove_file(const platform::DosPath& path) override;
    platform::RenameResult rename_file(const platform::DosPath& from, const platform::DosPath& to,
                                       platform::Replace replace) override;
    bool same_file(const platform::DosPath& a, const platform::DosPath& b) override;
    std::optional<platform::FreeSpace> free_space(char drive) override;
    std::unique_ptr<platform::ReadStream> open_read(const platform::DosPath& path) override;
    std::unique_ptr<platform::WriteStream> create_file(const platform::DosPath& path) override;
    std::unique_ptr<platform::WriteStream> open_device(std::string_view device) override;
    bool copy_data(platform::ReadStream& from, platform::WriteStream& to) override;
    std::optional<std::string> locate(std::string_view name) override;
    void begin_operation() override;
    void end_operation() override;
    std::optional<std::string> program_directory() override;
    // The entries carry their names and attributes only (no date, time or size).
    std::vector<platform::FoundFile> find_for_walk(const platform::DosPath& directory) override;

    // The host path a DOS path names, existing or not: from the first component that does not
    // exist, the rest as written.
    std::optional<std::string> host_path(const platform::DosPath& path) const override;
    // The DOS name of a host path, through the drive with the longest root above it.
    std::optional<std::string> dos_name(const std::string& host) const;

    struct Place {
        std::size_t drive = 0;
        std::vector<std::string> components; // from the drive's root, in host letter case
        std::string host;                    // the host path
        bool exists = false;                 // whether the last component was found
    };
    std::optional<Place> resolve(const platform::DosPath& path) const;

private:
    struct Drive {
        HostDrive info;
        std::vector<std::string> current;
    };
    const Drive* drive(char letter) const;
    Drive* drive(char letter);
    std::string host_of(const Drive& d, const std::vector<std::string>& components) const;

    // The entry of dir that name means (see find_in_host_dir); during an operation through the
    // directory's index.
    std::optional<std::string> lookup(const std::string& dir, std::string_view name) const;
    // The index of a directory this operation has read already; none outside an operation.
    DirectoryIndex* kept_index_of(const std::string& dir) const;
    // That index, read now if need be.
    DirectoryIndex* index_of(const std::string& dir) const;
    void note_made(const std::string& host);
    void note_removed(const std::string& host);
    std::uint8_t attributes_of(std::string_view name, const struct stat& st) const;
    // find and find_for_listing: the matching entries, their status read where needed.
    std::vector<platform::FoundFile> search(const platform::DosPath& directory, std::string_view pattern,
                                            std::uint8_t attributes, platform::FindKind kind,
                                            platform::FindFields fields);
    bool writable(const struct stat& st) const;

    std::array<std::optional<Drive>, 26> m_drives;
    char m_current = 0;
    std::map<std::string, std::string> m_devices;
    std::string m_program_dir;
    std::vector<std::string> m_search_path;
    HostUser m_user;
    mode_t m_umask;
    mutable OperationState m_operation;
    mutable std::optional<platform::DriveTable> m_table; // made at the first request
    EntryBuffer m_entries; // every directory read's, reused
    // The device of the drive's root a walk started at.
    struct WalkRoot {
        char drive = 0;
        dev_t device = 0;
    };
    WalkRoot m_walk_root;
};

// The entries of a PATH-style list, empty ones left out.
std::vector<std::string> split_search_path(std::string_view path);

} // namespace host
