// A private session bus for one test program: its own dbus-daemon on a socket in the test's
// runtime directory, set as DBUS_SESSION_BUS_ADDRESS while it runs and stopped at the end, so a
// test never reaches the user's bus.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace testing_support {

class PrivateBus {
public:
    PrivateBus()
    {
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        m_socket = std::string(run && *run ? run : "/tmp") + "/test-bus-" + std::to_string(::getpid());
        ::unlink(m_socket.c_str());
        m_address = "unix:path=" + m_socket;
        // The daemon prints its address once it listens: that is when it is ready.
        int ready[2];
        if (::pipe(ready) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        std::string address_arg = "--address=" + m_address;
        char prog[] = "dbus-daemon", session[] = "--session", nofork[] = "--nofork", print[] = "--print-address=3";
        char* argv[] = {prog, session, nofork, print, address_arg.data(), nullptr};
        const int rc = posix_spawnp(&m_pid, prog, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        if (rc != 0) {
            m_pid = 0;
            ::close(ready[0]);
            return;
        }
        char c = 0;
        m_ready = ::read(ready[0], &c, 1) == 1; // blocks until the address comes, or the daemon ends
        ::close(ready[0]);
        if (m_ready) ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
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

} // namespace testing_support
