/*
 * Runs a child program with its standard output on a pipe, and makes temporary directories. The
 * constructor spawns the child and keeps the pipe's read end; read_line takes lines from it and
 * holds the bytes past a newline in m_pending for the next call. stop and wait both reap the child
 * and set m_done, so the first of them gets the status and a later call returns -1. The destructor
 * kills a child that was not yet reaped.
 */
#include "tests/dll/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& dir, const std::string& error_file)
{
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec, but dup2 gives descriptor 1 without that flag, so it stays
    // open in the program.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // The actions run in the order added, so a relative error_file is resolved inside dir.
    if (!error_file.empty())
        posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    m_out = pipe_fds[0];
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_done) stop(SIGKILL);
    if (m_out >= 0) ::close(m_out);
}

std::string ChildProcess::read_line(int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (const std::size_t nl = m_pending.find('\n'); nl != std::string::npos) {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || m_out < 0) return {};
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
        char buf[512];
        const ssize_t n = ::read(m_out, buf, sizeof buf);
        // At the end of the output, a last line without a newline stays in m_pending and is not
        // returned.
        if (n <= 0) return {};
        m_pending.append(buf, static_cast<std::size_t>(n));
    }
}

int ChildProcess::stop(int signal)
{
    if (m_pid <= 0 || m_done) return -1;
    ::kill(m_pid, signal);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_done = true;
    return status;
}

int ChildProcess::wait()
{
    if (m_pid <= 0 || m_done) return -1;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_done = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "baylark-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

} // namespace testing_support
