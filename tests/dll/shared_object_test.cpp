// The shared object over the life of a session, with real programs: it goes when the last
// program using it leaves (also after others were killed), and a damaged one replaced by one
// program is found again by every idle program, which puts its windows back.
#include "dll/bl_dll.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::ChildProcess;

// Programs started while it lives belong to a session of their own, which this test process
// never joins: what they leave behind is theirs alone.
class SessionOfItsOwn {
public:
    explicit SessionOfItsOwn(const std::string& name) : m_name(name + std::to_string(::getpid()))
    {
        const char* before = std::getenv("BAYLARK_SESSION");
        m_before = before ? before : "";
        ::setenv("BAYLARK_SESSION", m_name.c_str(), 1);
    }
    ~SessionOfItsOwn()
    {
        if (const auto name = recorded_name()) ::shm_unlink(name->c_str());
        ::setenv("BAYLARK_SESSION", m_before.c_str(), 1);
    }
    std::string directory() const { return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/baylark/" + m_name; }
    // The name of the object the session's record holds.
    std::optional<std::string> recorded_name() const
    {
        std::ifstream in(directory() + "/state");
        std::string name;
        if (!std::getline(in, name) || name.empty()) return std::nullopt;
        return name;
    }
    bool object_exists() const
    {
        const auto name = recorded_name();
        return name && ::access(("/dev/shm" + *name).c_str(), F_OK) == 0;
    }
    // Which object the record names now (its inode), 0 for none.
    ino_t recorded_object() const
    {
        struct stat st{};
        const auto name = recorded_name();
        return name && ::stat(("/dev/shm" + *name).c_str(), &st) == 0 ? st.st_ino : 0;
    }
    std::string usual_object() const { return "/dev/shm/baylark-" + std::to_string(::geteuid()) + "-" + m_name; }

private:
    std::string m_name;
    std::string m_before;
};

std::uint32_t ready_window(ChildProcess& peer)
{
    const std::string line = peer.read_line();
    if (line.rfind("READY ", 0) != 0) return 0;
    return static_cast<std::uint32_t>(std::stoul(line.substr(6)));
}

TEST(SharedObject, TheLastProgramToLeaveRemovesItAndItsRecord)
{
    SessionOfItsOwn session("life");
    ChildProcess serving({BL_DLL_PEER, "serve", "Peanuts24", "C:\\KEPT"});
    ASSERT_NE(ready_window(serving), 0u);
    ASSERT_TRUE(session.object_exists());
    {
        ChildProcess asker({BL_DLL_PEER, "ask"});
        EXPECT_EQ(asker.read_line(), "ANSWER C:\\KEPT");
        EXPECT_EQ(asker.wait(), 0);
    }
    EXPECT_TRUE(session.object_exists()) << "removed while a program still used it";
    serving.stop(SIGTERM);
    EXPECT_EQ(::access(session.usual_object().c_str(), F_OK), -1) << "left behind by the last program";
    EXPECT_FALSE(session.recorded_name()) << "the record outlived the object";
}

// A killed program never leaves; the next program to leave after it finds itself the last and
// takes the object away, so objects of killed programs never pile up.
TEST(SharedObject, AKilledProgramsObjectGoesWithTheNextLastOneToLeave)
{
    SessionOfItsOwn session("killed");
    ChildProcess killed({BL_DLL_PEER, "serve", "Peanuts24", "C:\\GONE"});
    ASSERT_NE(ready_window(killed), 0u);
    killed.stop(SIGKILL);
    ASSERT_TRUE(session.object_exists());
    ChildProcess asker({BL_DLL_PEER, "ask"});
    EXPECT_EQ(asker.read_line(), "NONE");
    EXPECT_EQ(asker.wait(), 0);
    EXPECT_EQ(::access(session.usual_object().c_str(), F_OK), -1);
}

// A session's end removes its runtime directory while its programs still end: the last one
// still takes the object away.
TEST(SharedObject, TheLastProgramRemovesItAlsoAfterThePrivateDirectoryWent)
{
    SessionOfItsOwn session("gone");
    ChildProcess serving({BL_DLL_PEER, "serve", "Peanuts24", "C:\\KEPT"});
    ASSERT_NE(ready_window(serving), 0u);
    const std::optional<std::string> name = session.recorded_name();
    ASSERT_TRUE(name);
    std::error_code ec;
    std::filesystem::remove_all(session.directory(), ec);
    ASSERT_FALSE(ec) << ec.message();
    serving.stop(SIGTERM);
    EXPECT_EQ(::access(("/dev/shm" + *name).c_str(), F_OK), -1) << "left behind by the last program";
}

// The windows a fresh program finds registered, as "CLASS PID".
std::vector<std::string> registered_windows()
{
    ChildProcess lister({BL_DLL_PEER, "list"});
    std::vector<std::string> found;
    for (std::string line; (line = lister.read_line()).rfind("WINDOW ", 0) == 0;) found.push_back(line.substr(7));
    lister.wait();
    std::sort(found.begin(), found.end());
    return found;
}

// Garbage over the object's header, as a stray write or another program's fault would leave.
void damage_header(const std::string& object)
{
    const int fd = ::open(("/dev/shm" + object).c_str(), O_RDWR);
    ASSERT_GE(fd, 0) << object;
    const char junk[24] = "not a sound header here";
    ASSERT_EQ(::pwrite(fd, junk, sizeof junk, 0), static_cast<ssize_t>(sizeof junk));
    ::close(fd);
}

// An idle runner's window and an idle peer's: neither calls into BL-DLL by itself. Once a third
// program finds the object damaged (or gone) and replaces it, both come over at their next turn
// and register again, and an exchange with the runner reaches it instead of falling back.
TEST(SharedObject, IdleProgramsRegisterAgainAfterTheObjectWasReplaced)
{
    struct Case {
        const char* what;
        void (*spoil)(const std::string& object);
    } cases[] = {
        {"a damaged header", [](const std::string& object) { damage_header(object); }},
        // The header of the old one stays sound: only the notice tells its programs.
        {"an object removed", [](const std::string& object) { ::shm_unlink(object.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionOfItsOwn session("replaced");
        testing_support::TempDir where;
        ChildProcess runner({BL_RUN, "--drive", "C=" + where.path(), "--window", "Peanuts24", "--serve", "30"});
        ASSERT_EQ(runner.read_line().rfind("WINDOW Peanuts24 ", 0), 0u);
        ChildProcess peer({BL_DLL_PEER, "serve", "BayTree", "C:\\TREE"});
        ASSERT_NE(ready_window(peer), 0u);
        const std::vector<std::string> before = registered_windows();
        ASSERT_EQ(before.size(), 2u);
        const ino_t old_object = session.recorded_object();
        ASSERT_NE(old_object, 0u);

        c.spoil(*session.recorded_name());
        std::vector<std::string> after;
        for (int i = 0; i < 100 && after != before; ++i) {
            after = registered_windows(); // the first of these replaces the object
            if (after != before) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(after, before) << "the idle programs did not register again";
        EXPECT_NE(session.recorded_object(), old_object) << "the old object is still in use";
        ChildProcess asker({BL_DLL_PEER, "ask"});
        EXPECT_EQ(asker.read_line(), "ANSWER C:\\");
        EXPECT_EQ(asker.wait(), 0);
    }
}

} // namespace
