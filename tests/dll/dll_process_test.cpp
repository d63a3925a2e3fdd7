// BL-DLL between real processes: the directory exchange, dead and hung peers, a holder of
// the lock that is killed, peers of another user, and two bl-run instances.
#include "dll/bl_dll.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>
#include <fstream>
#include <iterator>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;

std::uint32_t ready_window(ChildProcess& peer)
{
    const std::string line = peer.read_line();
    if (line.rfind("READY ", 0) != 0) return 0;
    return static_cast<std::uint32_t>(std::stoul(line.substr(6)));
}

TEST(DirectoryExchange, AnotherProcessWritesItsDirectoryDuringTheSend)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "D:\\WORK\\PROJECTS"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(FINDBAYLARKWINDOW(0), window);

    char stale[] = "C:\\STALE";
    DIRDLLCOPY(stale, 0, 0);
    const dll::SendResult r = dll::send_message(window, dll::WmSyscommand, 905, 0);
    ASSERT_EQ(r.status, dll::SendStatus::Answered);
    EXPECT_EQ(r.result, 7);
    char buf[257];
    DIRDLLCOPY(buf, 1, sizeof buf);
    EXPECT_STREQ(buf, "D:\\WORK\\PROJECTS");
    EXPECT_EQ(peer.read_line(), "MESSAGE 274 905 0");

    // The other direction: a directory handed over in the buffer (as the tree viewer does).
    char chosen[] = "C:\\DOS";
    DIRDLLCOPY(chosen, 0, 0);
    ASSERT_EQ(dll::send_message(window, dll::WmSyscommand, 905, 1).status, dll::SendStatus::Answered);
    EXPECT_EQ(peer.read_line(), "ENTER C:\\DOS");
    EXPECT_EQ(peer.read_line(), "MESSAGE 274 905 1");

    EXPECT_TRUE(dll::post_message(window, dll::WmUser + 10, 0, 0));
    EXPECT_EQ(peer.read_line(), "MESSAGE 1034 0 0");
}

// The peer sends back to us while we wait for its answer: both are answered, the first
// time on new connections and then on the kept ones.
TEST(Messages, APeerMaySendBackWhileItsAnswerIsAwaited)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    const std::uint32_t own = dll::register_window("BayTree", [](const dll::Message& m) {
        return static_cast<std::int32_t>(m.wparam) * 2;
    });
    ASSERT_NE(own, 0u);
    for (std::uint32_t w : {5u, 20u, 7u}) {
        const dll::SendResult r = dll::send_message(window, dll::WmUser + 1, w, static_cast<std::int32_t>(own));
        ASSERT_EQ(r.status, dll::SendStatus::Answered) << w;
        EXPECT_EQ(r.result, static_cast<std::int32_t>((w + 1) * 2 + 100)) << w;
    }
    dll::unregister_window(own);
}

// A program's own event loop watches one descriptor and learns of every message, also of
// those on a connection kept from before.
TEST(Messages, TheEventDescriptorSignalsEveryMessage)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    std::vector<std::uint32_t> got;
    const std::uint32_t own = dll::register_window("BayTree", [&](const dll::Message& m) {
        got.push_back(m.wparam);
        return 0;
    });
    ASSERT_EQ(dll::send_message(window, dll::WmUser + 3, 0, static_cast<std::int32_t>(own)).status,
              dll::SendStatus::Answered);
    const int fd = dll::event_descriptor();
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 10 && got.size() < 2; ++i) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1) << "no signal for message " << got.size();
        dll::dispatch_incoming(0);
    }
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 1}));
    dll::unregister_window(own);
}

// A peer that ended is noticed on the kept connection too, and one started afresh is reached.
TEST(Messages, AKeptConnectionToAnEndedPeerIsReplaced)
{
    std::uint32_t window = 0;
    {
        ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\ONE"});
        window = ready_window(peer);
        ASSERT_EQ(dll::send_message(window, dll::WmSyscommand, 905, 0).status, dll::SendStatus::Answered);
        peer.stop(SIGTERM);
    }
    EXPECT_FALSE(dll::post_message(window, dll::WmUser, 0, 0));
    ChildProcess again({BL_DLL_PEER, "serve", "Peanuts24", "C:\\TWO"});
    const std::uint32_t second = ready_window(again);
    ASSERT_NE(second, 0u);
    ASSERT_EQ(dll::send_message(second, dll::WmSyscommand, 905, 0).status, dll::SendStatus::Answered);
    char buf[64];
    DIRDLLCOPY(buf, 1, sizeof buf);
    EXPECT_STREQ(buf, "C:\\TWO");
}

TEST(DeadPeer, ItsWindowIsDroppedFromTheRegistry)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    peer.stop(SIGKILL); // no chance to unregister
    EXPECT_EQ(FINDBAYLARKWINDOW(0), 0u);
    for (const dll::WindowInfo& w : dll::windows()) EXPECT_NE(w.window, window);
    EXPECT_EQ(dll::send_message(window, dll::WmSyscommand, 905, 0).status, dll::SendStatus::NoWindow);
}

// The state letter of /proc/PID/stat ('Z' for a process that ended and was not waited for).
char process_state(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// A program that ended but was not waited for by its parent still answers kill(pid, 0): its
// entry must be dropped all the same, or the last NewLark would count it as another one.
TEST(DeadPeer, OneNotYetWaitedForIsDroppedToo)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    ::kill(peer.pid(), SIGKILL);
    for (int i = 0; i < 400 && process_state(peer.pid()) != 'Z'; ++i) ::usleep(5000);
    ASSERT_EQ(process_state(peer.pid()), 'Z');
    EXPECT_EQ(FINDBAYLARKWINDOW(0), 0u);
    for (const dll::WindowInfo& w : dll::windows()) EXPECT_NE(w.window, window);
    peer.wait();
}

TEST(HungPeer, TheSenderGivesUpAfterTheTimeLimit)
{
    ChildProcess peer({BL_DLL_PEER, "hang", "Peanuts24"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    dll::set_send_timeout(200);
    EXPECT_EQ(dll::send_message(window, dll::WmSyscommand, 905, 0).status, dll::SendStatus::TimedOut);
    dll::set_send_timeout(2000);
    // Posts pile up until nothing more fits; then they are refused, and the program, alive,
    // stays registered.
    int delivered = 0, refused = 0;
    for (int i = 0; i < 200000 && refused < 10; ++i) (dll::post_message(window, dll::WmUser, 0, 0) ? delivered : refused)++;
    EXPECT_GT(delivered, 0);
    EXPECT_EQ(refused, 10);
    // Still alive, so still registered.
    EXPECT_EQ(FINDBAYLARKWINDOW(0), window);
}

TEST(RobustLock, AHolderKilledWhileHoldingItBlocksNoOne)
{
    WIN3MODE(1, 2);
    ChildProcess holder({BL_DLL_PEER, "hold"});
    ASSERT_EQ(holder.read_line(), "LOCKED");
    holder.stop(SIGKILL);
    EXPECT_EQ(WIN3MODE(1, 3), 3);
    EXPECT_EQ(WIN3MODE(0, 0), 3);
    char dir[] = "C:\\AFTER";
    DIRDLLCOPY(dir, 0, 0);
    char buf[64];
    DIRDLLCOPY(buf, 1, sizeof buf);
    EXPECT_STREQ(buf, "C:\\AFTER");
}

TEST(PeerCheck, AConnectionFromAnotherUserIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    std::int32_t seen = 0;
    const std::uint32_t window = dll::register_window("Peanuts24", [&](const dll::Message&) { return ++seen; });
    ASSERT_NE(window, 0u);
    // Let the other user reach the socket, so that only the credential check stands between.
    const std::string dir = dll::socket_directory();
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::vector<std::string> levels = {runtime, runtime + "/baylark", dir};
    for (const std::string& level : levels) ASSERT_EQ(::chmod(level.c_str(), 0711), 0) << level;
    const std::string endpoint = dir + "/" + std::to_string(::getpid()) + ".sock";
    ASSERT_EQ(::chmod(endpoint.c_str(), 0777), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", endpoint.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(4);
        const std::uint32_t packet[6] = {0x424C4D31, 1, window, dll::WmSyscommand, 905, 0};
        if (::send(fd, packet, sizeof packet, MSG_NOSIGNAL) < 0) ::_exit(0); // closed on us: refused
        char answer[12];
        ::_exit(::read(fd, answer, sizeof answer) > 0 ? 1 : 0); // an answer means it got through
    }
    for (int i = 0; i < 20; ++i) dll::dispatch_incoming(50);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const std::string& level : levels) ::chmod(level.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(seen, 0);
    dll::unregister_window(window);
}

// Two headless runners: "otherdir" in one reads the directory of the other, "otherupd"
// makes the other refresh.
TEST(OtherInstance, TwoRunnersExchangeTheirDirectories)
{
    TempDir where;
    const std::string peer_dir = where.path() + "/Other Place";
    ASSERT_EQ(::mkdir(peer_dir.c_str(), 0700), 0);
    // The peer's one drive is its directory, so it stands at P:\ .
    ChildProcess peer({BL_RUN, "--drive", "P=" + peer_dir, "--window", "Peanuts24", "--serve", "30"}, peer_dir);
    const std::string hello = peer.read_line();
    ASSERT_EQ(hello.rfind("WINDOW Peanuts24 ", 0), 0u) << hello;

    const std::string script = where.path() + "/ask.bl";
    std::ofstream(script) << "there = otherdir()\r\nupd = otherupd()\r\n";
    ChildProcess asker({BL_RUN, "--dump", "there,upd", script}, where.path());
    EXPECT_EQ(asker.read_line(), "there=P:\\");
    EXPECT_EQ(asker.read_line(), "upd=0");
    EXPECT_EQ(asker.wait(), 0);
    EXPECT_EQ(peer.read_line(), "MESSAGE 274 905 0");
    EXPECT_EQ(peer.read_line(), "MESSAGE 1034 0 0");
    EXPECT_TRUE(dll::post_message(FINDBAYLARKWINDOW(0), dll::WmSyscommand, dll::ScClose, 0));
    EXPECT_EQ(peer.wait(), 0);
}

} // namespace
