#include "dll/state_notice.h"

#include "dll/endpoint.h"
#include "dll/message_protocol.h"

#include <dirent.h>
#include <unistd.h>

namespace dll {
namespace {

// A listening peer takes the connection at once; one that does not is not waited for.
constexpr int ConnectLimitMs = 50;

} // namespace

void notify_replaced(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string notice = packet_bytes(PacketNotice, 0, 0, 0, 0, std::nullopt);
    while (const dirent* e = ::readdir(d)) {
        const int owner = endpoint_owner(e->d_name);
        if (owner <= 0 || owner == ::getpid()) continue;
        int fd = -1;
        if (open_connection(dir + "/" + e->d_name, ConnectLimitMs, fd) != Delivery::Delivered) continue;
        write_packet(fd, notice.data(), notice.size());
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace dll
