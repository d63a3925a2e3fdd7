// A second Baylark process for the tests: registers a window and answers messages, hangs,
// holds the lock of the shared items, or writes profile entries, as its first argument says.
#include "dll/bl_dll.h"
#include "host/profile_file.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stop = 0;

void on_term(int) { stop = 1; }

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// serve CLASS DIR: 905 with lParam 0 stores DIR in the shared buffer; with another lParam
// the buffer is printed as "ENTER <dir>"; every message is printed as "MESSAGE m w l".
int serve(const char* class_name, const char* dir)
{
    const std::uint32_t window = dll::register_window(class_name, [dir](const dll::Message& m) {
        if (m.message == dll::WmSyscommand && m.wparam == 905) {
            char buf[257];
            if (m.lparam == 0) {
                std::strncpy(buf, dir, sizeof buf - 1);
                buf[sizeof buf - 1] = '\0';
                DIRDLLCOPY(buf, 0, 0);
            } else {
                DIRDLLCOPY(buf, 1, sizeof buf);
                say(std::string("ENTER ") + buf);
            }
        }
        // Asked to post back twice to the asker's window (lParam).
        if (m.message == dll::WmUser + 3) {
            for (std::uint32_t i = 0; i < 2; ++i) dll::post_message(static_cast<std::uint32_t>(m.lparam), dll::WmUser + 4, i, 0);
            return 0;
        }
        // Asked to call back: sends to the asker's window (lParam) before answering.
        if (m.message == dll::WmUser + 1) {
            const dll::SendResult back = dll::send_message(static_cast<std::uint32_t>(m.lparam), dll::WmUser + 2, m.wparam + 1, 0);
            return back.status == dll::SendStatus::Answered ? back.result + 100 : -1;
        }
        say("MESSAGE " + std::to_string(m.message) + " " + std::to_string(m.wparam) + " " + std::to_string(m.lparam));
        return 7;
    });
    if (window == 0) return 1;
    say("READY " + std::to_string(window));
    while (!stop) dll::dispatch_incoming(50);
    return 0;
}

// exchange COUNT WANT: a NewLark window whose directory is C:\PEER\<its handle>; once WANT
// of them exist, asks the others for their directories COUNT times, round robin, answering
// them meanwhile; prints "DONE <wrong answers> <answered>", then keeps answering.
int exchange(int count, int want)
{
    const std::uint32_t window = dll::register_window("Peanuts24", [](const dll::Message& m) {
        if (m.message == dll::WmSyscommand && m.wparam == 905 && m.lparam == 0) {
            std::string dir = "C:\\PEER\\" + std::to_string(m.window);
            DIRDLLCOPY(dir.data(), 0, 0);
        }
        return 0;
    });
    if (window == 0) return 1;
    say("READY " + std::to_string(window));
    std::vector<std::uint32_t> others;
    for (int i = 0; i < 2000 && !stop; ++i) {
        others.clear();
        for (const dll::WindowInfo& w : dll::windows())
            if (w.class_name == "Peanuts24" && w.window != window) others.push_back(w.window);
        if (static_cast<int>(others.size()) + 1 >= want) break;
        dll::dispatch_incoming(5);
    }
    int wrong = 0, answered = 0;
    for (int i = 0; i < count && !others.empty() && !stop; ++i) {
        const std::uint32_t target = others[static_cast<std::size_t>(i) % others.size()];
        if (dll::send_message(target, dll::WmSyscommand, 905, 0).status != dll::SendStatus::Answered) continue;
        char buf[300];
        DIRDLLCOPY(buf, 1, sizeof buf);
        ++answered;
        if (std::string(buf) != "C:\\PEER\\" + std::to_string(target)) ++wrong;
        dll::dispatch_incoming(0);
    }
    say("DONE " + std::to_string(wrong) + " " + std::to_string(answered));
    while (!stop) dll::dispatch_incoming(50);
    return 0;
}

// ask: finds the NewLark window, asks it for its directory and prints "ANSWER <dir>", or
// "NONE" when there is no window or no answer.
int ask()
{
    const std::uint32_t other = FINDBAYLARKWINDOW(0);
    if (other != 0 && dll::send_message(other, dll::WmSyscommand, 905, 0).status == dll::SendStatus::Answered) {
        char buf[300];
        DIRDLLCOPY(buf, 1, sizeof buf);
        say(std::string("ANSWER ") + buf);
    } else {
        say("NONE");
    }
    return 0;
}

// list: prints "WINDOW <class> <pid>" for each registered window, then "END".
int list()
{
    for (const dll::WindowInfo& w : dll::windows()) say("WINDOW " + w.class_name + " " + std::to_string(w.pid));
    say("END");
    return 0;
}

int hang(const char* class_name)
{
    const std::uint32_t window = dll::register_window(class_name, [](const dll::Message&) { return 0; });
    if (window == 0) return 1;
    say("READY " + std::to_string(window));
    while (!stop) ::pause();
    return 0;
}

int hold()
{
    dll::with_state_locked([] {
        say("LOCKED");
        while (!stop) ::pause();
    });
    return 0;
}

// holdlock FILE: holds an exclusive flock on FILE (made when missing) until told to stop.
int holdlock(const char* file)
{
    const int fd = ::open(file, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
    say("LOCKED");
    while (!stop) ::pause();
    return 0;
}

// iniwrite FILE PREFIX N: writes keys PREFIX0 .. PREFIX(N-1) into section "Race".
int iniwrite(const char* file, const char* prefix, int n)
{
    host::ProfileFile profile(file);
    say("READY");
    for (int i = 0; i < n; ++i)
        if (!profile.write_string("Race", std::string(prefix) + std::to_string(i), std::to_string(i))) return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGTERM, on_term);
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "serve" && (argc == 4 || argc == 5)) {
        if (argc == 5) dll::set_send_timeout(std::atoi(argv[4]));
        return serve(argv[2], argv[3]);
    }
    if (cmd == "exchange" && argc == 4) return exchange(std::atoi(argv[2]), std::atoi(argv[3]));
    if (cmd == "ask") return ask();
    if (cmd == "list") return list();
    if (cmd == "hang" && argc == 3) return hang(argv[2]);
    if (cmd == "hold") return hold();
    if (cmd == "holdlock" && argc == 3) return holdlock(argv[2]);
    if (cmd == "iniwrite" && argc == 5) return iniwrite(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr, "usage: bl-dll-peer serve CLASS DIR [SEND_MS] | exchange COUNT WANT | ask | list | hang CLASS | hold | holdlock FILE | iniwrite FILE PREFIX N\n");
    return 2;
}
