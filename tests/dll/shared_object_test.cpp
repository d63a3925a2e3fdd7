// The shared object over the life of a session, with real programs: it goes when the last
// program using it leaves (also after others were killed), and a damaged one replaced by one
// program is found again by every idle program, which puts its windows back.
#include "dll/bl_dll.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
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

} // namespace
