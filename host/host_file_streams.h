// The streams of the file service: a regular file read, a file target written under a
// temporary name or as an anonymous file and named only when complete, and a device written
// by appending.
#pragma once
#include "platform/file_system.h"

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace host {

// Writes all of data, going on after an interruption; false on an error.
bool write_all(int fd, const char* data, std::size_t size);

// A regular file opened for reading; owns its descriptor.
class HostReadStream : public platform::ReadStream {
public:
    explicit HostReadStream(int fd) : m_fd(fd) {}
    ~HostReadStream() override;
    std::optional<std::uint64_t> length() override;
    platform::DosStamp stamp() override;
    long long read(char* buffer, std::size_t size) override;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// A file target. Written as an anonymous file (O_TMPFILE) that gets its name only at commit, so
// a killed copy leaves nothing behind; where the file system has no anonymous files, under a
// hidden temporary name beside the target, locked while in use so that a later operation can
// tell a leftover from a live copy. A new target is linked in without replacing anything (a
// name that appeared meanwhile fails the copy); an existing one is replaced by a rename.
class HostFileStream : public platform::WriteStream {
public:
    struct Target {
        std::string host;       // the target's host path
        std::string dir;        // its directory
        bool replacing = false; // the target exists and is replaced
        mode_t mode = 0;        // permission bits of the result
        uid_t owner = static_cast<uid_t>(-1);
        gid_t group = static_cast<gid_t>(-1);
        mode_t umask = 022;
    };
    HostFileStream(int fd, std::string temp, Target target, std::function<void()> on_commit)
        : m_fd(fd), m_temp(std::move(temp)), m_target(std::move(target)), m_on_commit(std::move(on_commit))
    {
    }
    ~HostFileStream() override;
    bool write(const char* data, std::size_t size) override { return write_all(m_fd, data, size); }
    void copy_stamp(platform::ReadStream& source) override;
    bool commit() override;
    int fd() const { return m_fd; }

private:
    bool commit_anonymous();
    bool commit_named();

    int m_fd;
    std::string m_temp; // empty for an anonymous file
    Target m_target;
    std::function<void()> m_on_commit;
    struct timespec m_times[2] {};
    bool m_has_times = false;
    bool m_done = false;
};

// A device (COM1-COM4, LPT1-LPT3) opened for appending.
class HostDeviceStream : public platform::WriteStream {
public:
    explicit HostDeviceStream(int fd) : m_fd(fd) {}
    ~HostDeviceStream() override;
    bool write(const char* data, std::size_t size) override { return write_all(m_fd, data, size); }
    void copy_stamp(platform::ReadStream&) override {}
    bool commit() override;

private:
    int m_fd;
};

} // namespace host
