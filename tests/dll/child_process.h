// A child process for the tests: started with posix_spawn, its standard output read line by
// line with a time limit, killed and waited for when the test ends.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
public:
    // Starts argv[0] (a path) with the arguments, in directory dir when given, its standard
    // error written to error_file when given.
    ChildProcess(const std::vector<std::string>& argv, const std::string& dir = {}, const std::string& error_file = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return m_pid; }
    // The next line of its output, "" when none came within timeout_ms or it ended.
    std::string read_line(int timeout_ms = 10000);
    // Sends the signal and waits for the end; the exit status as waitpid gives it.
    int stop(int signal);
    // Waits for the end; the exit code, or -1 when it did not end normally.
    int wait();

private:
    int m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    bool m_done = false;
};

// A fresh directory under the system's temporary directory, removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace testing_support
