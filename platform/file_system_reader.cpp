/*
 * Collects a located file's stream into one string, 64 KiB at a time, until a read returns 0.
 */
#include "platform/file_system_reader.h"

namespace platform {

std::optional<std::string> FileSystemReader::read_file(std::string_view name)
{
    auto stream = open_located(m_fs, name);
    if (!stream) return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const long long n = stream->read(buffer, sizeof buffer);
        if (n == 0) return bytes;
        // Bytes already gathered are discarded, so a caller never gets a truncated file.
        if (n < 0) return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace platform
