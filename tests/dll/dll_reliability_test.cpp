// BL-DLL as a hostile or unlucky neighbour meets it: idle and slow connections, exchanges
// that cross, a stopped holder of the lock, names made first by another user, and damaged
// shared memory. Every peer is a real second process or a raw socket client.
#include "dll/bl_dll.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

std::uint32_t ready_window(ChildProcess& peer)
{
    const std::string line = peer.read_line();
    if (line.rfind("READY ", 0) != 0) return 0;
    return static_cast<std::uint32_t>(std::stoul(line.substr(6)));
}

std::string endpoint_of(int pid) { return dll::socket_directory() + "/" + std::to_string(pid) + ".sock"; }

// A raw client connection to an endpoint, not blocking; -1 when connect fails at once.
int raw_connect(const std::string& endpoint, int* error = nullptr)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", endpoint.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (error) *error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

// --- Idle and slow peers ---------------------------------------------------------------

// Connections that connect and send nothing delay no one: every message is answered well
// within a send limit that twenty idle connections read one after another would exceed.
TEST(IdlePeers, ConnectionsThatSendNothingDelayNoMessage)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\IDLE"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) {
        const int fd = raw_connect(endpoint_of(peer.pid()));
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    dll::set_send_timeout(1000);
    for (int i = 0; i < 5; ++i) {
        const dll::SendResult r = dll::send_message(window, dll::WmSyscommand, 905, 0);
        EXPECT_EQ(r.status, dll::SendStatus::Answered) << "message " << i;
        char buf[64];
        DIRDLLCOPY(buf, 1, sizeof buf);
        EXPECT_STREQ(buf, "C:\\IDLE");
    }
    dll::set_send_timeout(2000);
    for (int fd : idle) ::close(fd);
}

// A connection holding part of a packet longer than the send limit is dropped; a packet
// sent a few bytes at a time within the limit is handled.
TEST(IdlePeers, APartialPacketHeldTooLongDropsItsConnection)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\", "300"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    const std::uint32_t packet[7] = {0x424C4D32, 2, window, dll::WmUser + 7, 5, 6, 0};

    const int slow = raw_connect(endpoint_of(peer.pid()));
    ASSERT_GE(slow, 0);
    const char* bytes = reinterpret_cast<const char*>(packet);
    for (std::size_t at = 0; at < sizeof packet; at += 7) {
        ASSERT_GT(::send(slow, bytes + at, std::min<std::size_t>(7, sizeof packet - at), MSG_NOSIGNAL), 0);
        ::usleep(20000);
    }
    EXPECT_EQ(peer.read_line(), "MESSAGE 1031 5 6");

    const int stuck = raw_connect(endpoint_of(peer.pid()));
    ASSERT_GE(stuck, 0);
    ASSERT_EQ(::send(stuck, packet, 10, MSG_NOSIGNAL), 10);
    pollfd p{stuck, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1) << "the connection was kept";
    char c;
    EXPECT_EQ(::recv(stuck, &c, 1, 0), 0) << "closed by the peer";
    ::close(stuck);
    ::close(slow);
}

// Many programs connecting at once all get through while the receiver is busy: the listen
// backlog is the system's maximum, not a few dozen.
TEST(IdlePeers, ManySimultaneousConnectionsAreAllQueued)
{
    const std::uint32_t own = dll::register_window("BayTree", [](const dll::Message&) { return 0; });
    ASSERT_NE(own, 0u);
    std::vector<int> fds;
    int refused = 0, error = 0;
    for (int i = 0; i < 300; ++i) {
        const int fd = raw_connect(endpoint_of(::getpid()), &error);
        if (fd < 0) ++refused;
        else fds.push_back(fd);
    }
    EXPECT_EQ(refused, 0) << std::strerror(error);
    for (int fd : fds) ::close(fd);
    while (dll::dispatch_incoming(0) > 0) {
    }
    dll::unregister_window(own);
}

// --- Exchanges that cross --------------------------------------------------------------

void exchange_among(int processes)
{
    std::vector<std::unique_ptr<ChildProcess>> peers;
    const std::string want = std::to_string(processes);
    for (int i = 0; i < processes; ++i)
        peers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{BL_DLL_PEER, "exchange", "400", want}));
    for (auto& p : peers) ASSERT_NE(ready_window(*p), 0u);
    for (auto& p : peers) {
        const std::string done = p->read_line(60000);
        ASSERT_EQ(done.rfind("DONE ", 0), 0u) << done;
        EXPECT_EQ(done.substr(0, 7), "DONE 0 ") << "an exchange returned another exchange's directory: " << done;
        EXPECT_GT(std::stoi(done.substr(7)), 300) << done;
    }
}

TEST(CrossingExchanges, TwoProcessesAskingEachOtherAtOnceGetEachOthersDirectory) { exchange_among(2); }

TEST(CrossingExchanges, TenProcessesAskingEachOtherAtOnceGetTheRightDirectories) { exchange_among(10); }

// A directory too long for a script string comes back as an error, never cut into the name
// of another directory.
TEST(CrossingExchanges, ADirectoryTooLongForAScriptStringFailsClearly)
{
    TempDir where;
    // Reached one level at a time, since a script line holds 256 characters.
    std::string dos = "P:";
    std::string host = where.path();
    std::string lines;
    for (int i = 0; dos.size() < 309; ++i) {
        const std::string level = "LEVEL" + std::to_string(i) + std::string(40, 'x');
        dos += "\\" + level;
        host += "/" + level;
        ASSERT_EQ(::mkdir(host.c_str(), 0700), 0);
        lines += "x = dirchange('" + level + "')\r\n";
    }
    const std::string script = where.path() + "/go.bl";
    std::ofstream(script) << lines << "message('Peer', 'there')\r\n";
    ChildProcess peer({BL_RUN, "--drive", "P=" + where.path(), "--window", "Peanuts24", "--serve", "30", script});
    ASSERT_EQ(peer.read_line().rfind("WINDOW Peanuts24 ", 0), 0u);
    ASSERT_EQ(peer.read_line(), "BOX Peer | there | OK -> OK");

    const std::string ask = where.path() + "/ask.bl";
    std::ofstream(ask) << "there = otherdir()\r\n";
    ChildProcess asker({BL_RUN, "--dump", "there,LastError", ask});
    EXPECT_EQ(asker.read_line(), "BOX Substituted line too long. (> 256 characters) | there = otherdir() | OK -> OK");
    EXPECT_EQ(asker.read_line(), "there=<undefined>");
    EXPECT_EQ(asker.read_line(), "LastError=3101");
    EXPECT_EQ(asker.wait(), 0);
    EXPECT_TRUE(dll::post_message(FINDBAYLARKWINDOW(0), dll::WmSyscommand, dll::ScClose, 0));
    EXPECT_EQ(peer.wait(), 0);
}

// --- A stopped holder of the lock --------------------------------------------------------

TEST(StoppedHolder, LookupsDoNotWaitAndAWriterFailsOnceWithoutWaitingAgain)
{
    ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\BEFORE"});
    const std::uint32_t window = ready_window(peer);
    ASSERT_NE(window, 0u);
    WIN3MODE(1, 2);
    ChildProcess holder({BL_DLL_PEER, "hold"});
    ASSERT_EQ(holder.read_line(), "LOCKED");
    ASSERT_EQ(::kill(holder.pid(), SIGSTOP), 0);

    // Lookups and the exchange read without the lock.
    EXPECT_EQ(FINDBAYLARKWINDOW(0), window);
    ASSERT_EQ(dll::send_message(window, dll::WmSyscommand, 905, 0).status, dll::SendStatus::Answered);
    char buf[64];
    DIRDLLCOPY(buf, 1, sizeof buf);
    EXPECT_STREQ(buf, "C:\\BEFORE");
    EXPECT_EQ(WIN3MODE(1, 3), 3);
    const std::uint32_t idle = QUERYACTIVITY(1, 5);
    EXPECT_EQ(QUERYACTIVITY(1, 0), idle + 5);

    // Registering needs the lock: the first call fails after a short wait, the later ones at
    // once, as long as the same holder keeps it.
    EXPECT_EQ(dll::register_window("BayTree", [](const dll::Message&) { return 0; }), 0u);
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(dll::register_window("BayTree", [](const dll::Message&) { return 0; }), 0u);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << "each call waited again";

    // Once the holder ends, writers get the lock again.
    holder.stop(SIGKILL);
    const std::uint32_t own = dll::register_window("BayTree", [](const dll::Message&) { return 0; });
    EXPECT_NE(own, 0u);
    dll::unregister_window(own);
}

// --- Damaged shared memory ---------------------------------------------------------------

void overwrite_state(std::size_t from, std::size_t length, std::uint32_t seed)
{
    const std::string path = "/dev/shm" + dll::shared_memory_name();
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0) << path;
    struct stat st{};
    ASSERT_EQ(::fstat(fd, &st), 0);
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    std::mt19937 rng(seed);
    std::vector<char> junk(std::min(length, size - std::min(from, size)));
    for (char& c : junk) c = static_cast<char>(rng());
    ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(from)), static_cast<ssize_t>(junk.size()));
    ::close(fd);
}

// Garbage over the header and lock, over the registry, or over everything: programs started
// afterwards register and find each other, and nothing crashes.
TEST(DamagedState, GarbageIsDetectedAndReplacedNeverTrusted)
{
    struct Case {
        const char* what;
        std::size_t from, length;
    } cases[] = {
        {"header and lock", 0, 64}, {"lock and counters", 20, 64}, {"registry", 600, 4000}, {"everything", 0, 1 << 20},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            WIN3MODE(0, 0); // the object exists
            overwrite_state(c.from, c.length, seed);
            ChildProcess peer({BL_DLL_PEER, "serve", "Peanuts24", "C:\\SOUND"});
            ASSERT_NE(ready_window(peer), 0u);
            ChildProcess asker({BL_DLL_PEER, "ask"});
            EXPECT_EQ(asker.read_line(), "ANSWER C:\\SOUND");
            EXPECT_EQ(asker.wait(), 0);
            peer.stop(SIGTERM);
        }
    }
    // This process is still attached, through a fresh object.
    const std::uint32_t own = dll::register_window("BayTree", [](const dll::Message&) { return 0; });
    EXPECT_NE(own, 0u);
    dll::unregister_window(own);
}

// --- Names made first by another user ------------------------------------------------------

// A throwaway user, removed again at the end; none when this cannot be done here.
class ThrowawayUser {
public:
    ThrowawayUser()
    {
        if (::geteuid() != 0) return;
        m_name = "blsq" + std::to_string(::getpid() % 1000000);
        const std::string cmd = "useradd -M -N -s /usr/sbin/nologin " + m_name + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return;
        if (const passwd* pw = ::getpwnam(m_name.c_str())) {
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
        }
    }
    ~ThrowawayUser()
    {
        if (m_uid != 0) std::system(("userdel " + m_name + " >/dev/null 2>&1").c_str());
    }
    bool made() const { return m_uid != 0; }
    // Runs fn in a child process as this user; true when it exited with 0.
    template <typename Fn> bool run_as(Fn&& fn)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setresgid(m_gid, m_gid, m_gid) != 0 || ::setresuid(m_uid, m_uid, m_uid) != 0) ::_exit(3);
            ::_exit(fn() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::string m_name;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// Without XDG_RUNTIME_DIR, another user's /tmp/baylark-UID (mode 0777) and their shared-memory
// object of the usual name neither stop a window from registering nor part the programs.
TEST(Squatters, NamesMadeFirstByAnotherUserNeitherBlockNorPartThePrograms)
{
    ThrowawayUser other;
    if (!other.made()) GTEST_SKIP() << "cannot create a throwaway user here (needs root and useradd)";
    const std::string session = "squat" + std::to_string(::getpid());
    const std::string tmp_dir = "/tmp/baylark-" + std::to_string(::geteuid());
    const std::string shm = "/baylark-" + std::to_string(::geteuid()) + "-" + session;
    const bool made_tmp = ::access(tmp_dir.c_str(), F_OK) != 0;
    ASSERT_TRUE(other.run_as([&] {
        if (made_tmp && (::mkdir(tmp_dir.c_str(), 0777) != 0 || ::chmod(tmp_dir.c_str(), 0777) != 0)) return false;
        const int fd = ::shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return false;
        ::fchmod(fd, 0666);
        ::close(fd);
        return true;
    }));

    TempDir home;
    const std::string cache = home.path() + "/cache";
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string own_session = std::getenv("BAYLARK_SESSION");
    const char* own_home = std::getenv("HOME");
    const std::string home_before = own_home ? own_home : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("BAYLARK_SESSION", session.c_str(), 1);
    auto peer = std::make_unique<ChildProcess>(std::vector<std::string>{BL_DLL_PEER, "serve", "Peanuts24", "C:\\MINE"});
    const std::uint32_t window = ready_window(*peer);
    auto asker = std::make_unique<ChildProcess>(std::vector<std::string>{BL_DLL_PEER, "ask"});
    const std::string answer = asker->read_line();
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("BAYLARK_SESSION", own_session.c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    if (own_home) ::setenv("HOME", home_before.c_str(), 1);
    else ::unsetenv("HOME");

    EXPECT_NE(window, 0u) << "the window could not register";
    EXPECT_EQ(answer, "ANSWER C:\\MINE") << "the programs did not find each other";
    struct stat st{};
    const std::string dir = cache + "/baylark/" + session;
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(::access((dir + "/" + std::to_string(peer->pid()) + ".sock").c_str(), F_OK), 0);
    // The recorded object is this user's own, not the one the other user made.
    std::ifstream record(dir + "/state");
    std::string recorded;
    std::getline(record, recorded);
    EXPECT_NE(recorded, shm);
    ASSERT_EQ(::stat(("/dev/shm" + recorded).c_str(), &st), 0) << recorded;
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    peer->stop(SIGTERM);
    asker.reset();
    peer.reset();
    ::shm_unlink(recorded.c_str());
    ::shm_unlink(shm.c_str());
    if (made_tmp) ::rmdir(tmp_dir.c_str());
}

} // namespace
