// The current drive and directory of the file service, as program launching and the directory
// exchange between programs see them.
#pragma once
#include "platform/file_system.h"
#include "platform/working_directory.h"

namespace platform {

class FileSystemDirectory : public WorkingDirectory {
public:
    explicit FileSystemDirectory(FileSystem& fs) : m_fs(fs) {}
    std::string current() override;
    bool enter(std::string_view path) override;
    std::string host_path(std::string_view path) override;

private:
    FileSystem& m_fs;
};

} // namespace platform
