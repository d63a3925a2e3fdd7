// "A previous instance is running": another live process of the same program holds the
// program's lock in this session's socket directory. The lock goes with the process.
#pragma once
#include <string_view>

namespace host {

class InstanceLock {
public:
    // Takes the lock of the named program; held() is false when another process has it.
    explicit InstanceLock(std::string_view program);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace host
