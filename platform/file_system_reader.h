// Reads a whole file by the DOS name a script gives ("C:\DIR\FILE", "C:FILE", "\DIR\FILE",
// "SUB\FILE"), resolved by the file service; a bare name is searched as "fileexist" searches.
#pragma once
#include "platform/file_reader.h"
#include "platform/file_system.h"

namespace platform {

class FileSystemReader : public FileReader {
public:
    explicit FileSystemReader(FileSystem& fs) : m_fs(fs) {}
    std::optional<std::string> read_file(std::string_view name) override;

private:
    FileSystem& m_fs;
};

} // namespace platform
