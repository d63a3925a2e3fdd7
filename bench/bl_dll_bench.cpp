// BL-DLL between two processes: a synchronous message round trip, the directory exchange
// of "otherdir", and FINDBAYLARKWINDOW with 20 registered windows.
#include "dll/bl_dll.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <vector>
#include <thread>
#include <unistd.h>

namespace {

std::uint32_t g_peer = 0;

// The other process: one NewLark main window that answers every message at once.
[[noreturn]] void run_peer()
{
    dll::register_window("Peanuts24", [](const dll::Message& m) {
        if (m.wparam == 905 && m.lparam == 0) {
            char dir[] = "C:\\BAYLARK\\PROJECTS";
            DIRDLLCOPY(dir, 0, 0);
        }
        return 0;
    });
    for (;;) dll::dispatch_incoming(1000);
}

void BM_SendRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        const dll::SendResult r = dll::send_message(g_peer, dll::WmSyscommand, 902, 0);
        if (r.status != dll::SendStatus::Answered) state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_SendRoundTrip)->Unit(benchmark::kMicrosecond);

pid_t g_peer_pid = 0;

// The same round trip while the peer holds N connections open that never send anything.
void BM_SendRoundTripWithIdleConnections(benchmark::State& state)
{
    const std::string endpoint = dll::socket_directory() + "/" + std::to_string(g_peer_pid) + ".sock";
    std::vector<int> idle;
    for (int i = 0; i < state.range(0); ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", endpoint.c_str());
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            state.SkipWithError("connect failed");
            if (fd >= 0) ::close(fd);
            break;
        }
        idle.push_back(fd);
    }
    dll::send_message(g_peer, dll::WmSyscommand, 902, 0); // the peer has taken them all
    for (auto _ : state) {
        const dll::SendResult r = dll::send_message(g_peer, dll::WmSyscommand, 902, 0);
        if (r.status != dll::SendStatus::Answered) state.SkipWithError("no answer");
    }
    for (int fd : idle) ::close(fd);
}
BENCHMARK(BM_SendRoundTripWithIdleConnections)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DirectoryExchange(benchmark::State& state)
{
    char buf[257];
    for (auto _ : state) {
        const std::uint32_t other = FINDBAYLARKWINDOW(0);
        dll::send_message(other, dll::WmSyscommand, 905, 0);
        DIRDLLCOPY(buf, 1, sizeof buf);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_DirectoryExchange)->Unit(benchmark::kMicrosecond);

// Posts, with a send after every 32 so that the peer keeps up (it handles the posts before
// the send on the same connection): the time per message handed over and handled.
void BM_PostMessage(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        if (!dll::post_message(g_peer, dll::WmUser + 10, 0, 0)) state.SkipWithError("post not delivered");
        if (++n % 32 == 0) dll::send_message(g_peer, dll::WmSyscommand, 902, 0);
    }
}
BENCHMARK(BM_PostMessage)->Unit(benchmark::kMicrosecond);

void BM_FindBaylarkWindow20(benchmark::State& state)
{
    // 19 windows of the companions in this process, plus the peer's main window.
    std::vector<std::uint32_t> own;
    const char* classes[] = {"BayTree", "BaylarkIsGreat", "Cashews25"};
    for (int i = 0; i < 19; ++i) own.push_back(dll::register_window(classes[i % 3], [](const dll::Message&) { return 0; }));
    if (dll::windows().size() != 20) state.SkipWithError("not 20 windows");
    for (auto _ : state) benchmark::DoNotOptimize(FINDBAYLARKWINDOW(0));
    for (std::uint32_t w : own) dll::unregister_window(w);
}
BENCHMARK(BM_FindBaylarkWindow20)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // A session of its own, so that a user's running programs are never met.
    std::string runtime = (std::filesystem::temp_directory_path() / "baylark-bench-XXXXXX").string();
    if (!::mkdtemp(runtime.data())) return 1;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("BAYLARK_SESSION", ("bench" + std::to_string(::getpid())).c_str(), 1);

    // Room for the idle connections of the benchmark above, in both processes.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    const pid_t peer = ::fork();
    g_peer_pid = peer;
    if (peer == 0) run_peer();
    for (int i = 0; i < 2000 && (g_peer = FINDBAYLARKWINDOW(0)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    int status = 1;
    if (g_peer != 0) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        status = 0;
    }
    ::kill(peer, SIGKILL);
    ::waitpid(peer, nullptr, 0);
    dll::remove_session();
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    return status;
}
