// A private session bus for one test program: its own dbus-daemon on a socket in the test's
// runtime directory, set as DBUS_SESSION_BUS_ADDRESS while it runs and stopped at the end, so a
// test never reaches the user's bus.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

class PrivateBus {
public:
    PrivateBus()
    {
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        m_socket = std::string(run && *run ? run : "/tmp") + "/test-bus-" + std::to_string(::getpid());
        ::unlink(m_socket.c_str());
        m_address = "unix:path=" + m_socket;
        std::string address_arg = "--address=" + m_address;
        char prog[] = "dbus-daemon", session[] = "--session", nofork[] = "--nofork";
        char* argv[] = {prog, session, nofork, address_arg.data(), nullptr};
        if (posix_spawnp(&m_pid, prog, nullptr, nullptr, argv, environ) != 0) {
            m_pid = 0;
            return;
        }
        // Ready once its socket is there.
        for (int k = 0; k < 400; ++k) {
            struct stat st{};
            if (::stat(m_socket.c_str(), &st) == 0) {
                ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PrivateBus()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        ::unlink(m_socket.c_str());
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ready() const { return m_ready; }
    const std::string& address() const { return m_address; }

private:
    pid_t m_pid = 0;
    bool m_ready = false;
    std::string m_socket;
    std::string m_address;
};

} // namespace testsupport
