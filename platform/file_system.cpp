#include "platform/file_system.h"

namespace platform {

bool FileSystem::copy_data(ReadStream& from, WriteStream& to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const long long n = from.read(buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) return false;
        if (!to.write(buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}

} // namespace platform
