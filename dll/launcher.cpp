#include "dll/launcher.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace dll {
namespace {

bool same_folded(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal gets only the start of b and would read past
    // the end of a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return platform::fold_case(x) == platform::fold_case(y);
           });
}

// The name must be longer than the ending, so ".exe" alone does not count and search_program never
// cuts a name down to nothing.
bool ends_with_folded(std::string_view name, std::string_view ending)
{
    return name.size() > ending.size() && same_folded(name.substr(name.size() - ending.size()), ending);
}

bool is_batch(std::string_view path) { return ends_with_folded(path, ".bat"); }

bool usable(const std::string& path)
{
    struct stat st{};
    // stat follows symbolic links, so a link to a program counts. Directories are ruled out here
    // because X_OK on one only means that it may be entered.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A batch file is read by the shell; anything else must be executable by the user.
    return ::access(path.c_str(), is_batch(path) ? R_OK : X_OK) == 0;
}

std::string own_directory()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating NUL, so the length it returned bounds the string.
    std::string path(buf, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

std::vector<std::string> search_dirs(const std::string& working_directory)
{
    std::vector<std::string> dirs;
    if (std::string own = own_directory(); !own.empty()) dirs.push_back(own);
    if (const char* p = std::getenv("PATH")) {
        std::string_view rest(p);
        for (;;) {
            // "/usr/bin::/bin" gives "/usr/bin", an empty piece that is skipped, then "/bin". When
            // no colon is left, find returns npos and substr takes the whole rest as the last
            // entry.
            const std::size_t colon = rest.find(':');
            // An empty PATH entry would mean the current directory, which comes last anyway.
            if (std::string dir(rest.substr(0, colon)); !dir.empty()) dirs.push_back(dir);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    dirs.push_back(working_directory.empty() ? std::string(".") : working_directory);
    return dirs;
}

// The file named base in dir: the exact name, else the first case-variant in byte order.
std::string find_in(const std::string& dir, const std::string& base)
{
    const std::string exact = dir + "/" + base;
    if (usable(exact)) return exact;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = ::readdir(d)) {
        const std::string_view entry(e->d_name);
        // readdir promises no order, so the smallest usable name so far is kept. Looking for
        // "xterm" among "Xterm" and "XTERM" gives "XTERM", since 'T' sorts before 't'.
        if (!same_folded(entry, base) || (!best.empty() && entry >= best)) continue;
        if (usable(dir + "/" + std::string(entry))) best = entry;
    }
    ::closedir(d);
    return best.empty() ? std::string() : dir + "/" + best;
}

// The first of the names found: a name with a directory there, any other in each directory of
// the search in turn, every name in one directory before the next.
std::string search_one(std::vector<std::string> names, const std::string& working_directory)
{
    std::erase_if(names, [](const std::string& n) { return n.empty() || n.back() == '/'; });
    if (names.empty()) return {};
    if (names.front().find('/') != std::string::npos) {
        for (const std::string& each : names) {
            // A relative directory lies below the working directory.
            const std::string name = each[0] != '/' && !working_directory.empty() ? working_directory + "/" + each : each;
            const std::size_t last = name.rfind('/');
            const std::string dir = last == 0 ? "/" : name.substr(0, last);
            if (std::string found = find_in(dir, name.substr(last + 1)); !found.empty()) return found;
        }
        return {};
    }
    for (const std::string& dir : search_dirs(working_directory))
        for (const std::string& name : names)
            if (std::string found = find_in(dir, name); !found.empty()) return found;
    return {};
}

// An ended child stays a zombie until it is waited for. The wait has its own thread so that spawn
// can return at once, and pid is captured by value because that thread outlives this call.
void reap_when_done(int pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

std::string search_program(std::string_view given, const std::string& working_directory)
{
    std::string name(given);
    std::replace(name.begin(), name.end(), '\\', '/');
    // Host programs have no extension: "xterm.EXE" starts xterm. Each directory is asked for
    // both names before the next, so that an "xterm.EXE" in the current directory, searched
    // last, never stands in for the xterm of the PATH.
    std::vector<std::string> names{name};
    if (ends_with_folded(name, ".exe") || ends_with_folded(name, ".com")) names.push_back(name.substr(0, name.size() - 4));
    return search_one(names, working_directory);
}

// Quotes group characters and are dropped, and they may open in mid-word: a "b c" x"y z" gives a,
// b c and xy z. A pair of quotes with nothing inside still yields an empty argument, because the
// quote itself sets in_word. An unclosed quote runs to the end of the text. There is no escape
// character, so a backslash is kept as it is.
std::vector<std::string> parameter_arguments(std::string_view text)
{
    std::vector<std::string> args;
    std::string current;
    bool in_word = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_word) args.push_back(std::move(current));
            current.clear();
            in_word = false;
        } else {
            current += c;
            in_word = true;
        }
    }
    if (in_word) args.push_back(std::move(current));
    return args;
}

std::vector<std::string> command_for(const std::string& path, std::string_view parameters)
{
    std::vector<std::string> command;
    if (is_batch(path)) command.push_back("/bin/sh");
    command.push_back(path);
    for (std::string& a : parameter_arguments(parameters)) command.push_back(std::move(a));
    return command;
}

int spawn(const std::vector<std::string>& command, const std::string& working_directory,
          const std::vector<std::string>& left_out)
{
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Its own process group: a Ctrl+C meant for this program does not reach what it started.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // The child changes to its directory itself: this process's working directory is left alone.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!working_directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
    std::vector<char*> env;
    char** envp = environ;
    if (!left_out.empty()) {
        for (char** e = environ; e && *e; ++e) {
            const std::string_view entry(*e);
            const std::string_view name = entry.substr(0, entry.find('='));
            if (std::find(left_out.begin(), left_out.end(), name) == left_out.end()) env.push_back(*e);
        }
        env.push_back(nullptr);
        envp = env.data();
    }
    pid_t pid = -1;
    const int r = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (r != 0) return -1;
    reap_when_done(pid);
    return pid;
}

} // namespace dll
