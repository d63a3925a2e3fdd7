// "otherdir", "otherupd" and the answer to the directory exchange over the in-memory BL-DLL.
#include "library/other_instance.h"
#include "tests/support/interpreter_fixture.h"

#include <gtest/gtest.h>

namespace {

// Two instances exchange directories through a window message and one shared text in mem.dll:
// otherdir asks with 905, the other window writes its directory there, and the caller reads it.
// otherupd posts its message instead, so it arrives when deliver_posted runs. The constructor
// makes this instance's window the main one; both windows are added under the same name, so self
// tells them apart.
struct Other : ::testing::Test, testing_support::InterpreterFixture {
    Other()
    {
        mem.file_system.add_drive('C');
        mem.file_system.add_drive('D');
        mem.file_system.add_directory("C:\\MINE");
        mem.workdir.enter("C:\\MINE");
        self = mem.dll.add_window("Peanuts24", {});
        mem.dll.set_main_window(self);
    }
    // Another NewLark whose directory is dir; it answers 905 by storing it.
    platform::WindowId add_other(std::string dir)
    {
        // dir is copied into the handler because the window answers after add_other has returned.
        // Returning 0 counts as an answer; an empty optional means none came.
        return mem.dll.add_window("Peanuts24", [this, dir](const platform::ProgramMessage& m) -> std::optional<std::int32_t> {
            received.push_back(m);
            if (m.message == platform::wm::Syscommand && m.wparam == platform::sc::DirectoryExchange && m.lparam == 0)
                mem.dll.dirdllcopy_write(dir);
            return 0;
        });
    }
    platform::WindowId self = 0;
    std::vector<platform::ProgramMessage> received;
};

TEST_F(Other, WithoutAnotherInstanceOtherdirGivesThisOnesDirectory)
{
    ASSERT_TRUE(run("d = otherdir()\nu = otherupd()"));
    EXPECT_EQ(var("d"), "C:\\MINE\\");
    EXPECT_EQ(var("u"), "0");
    EXPECT_TRUE(mem.dll.posted().empty());
    mem.workdir.enter("C:\\");
    ASSERT_TRUE(run("d = otherdir()"));
    EXPECT_EQ(var("d"), "C:\\"); // a root gets no second backslash
}

TEST_F(Other, OtherdirAsksTheOtherInstance)
{
    add_other("D:\\PROJECTS\\BAY");
    ASSERT_TRUE(run("d = otherdir()"));
    EXPECT_EQ(var("d"), "D:\\PROJECTS\\BAY\\");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, platform::wm::Syscommand);
    EXPECT_EQ(received[0].wparam, 905u);
    EXPECT_EQ(received[0].lparam, 0);
}

TEST_F(Other, AnOtherInstanceThatDoesNotAnswerLeavesThisOnesDirectory)
{
    // Text left from an earlier exchange must not pass for an answer; the window below returns no
    // value, so this directory must not come back.
    mem.dll.dirdllcopy_write("X:\\STALE");
    mem.dll.add_window("Peanuts24", [](const platform::ProgramMessage&) { return std::optional<std::int32_t>(); });
    ASSERT_TRUE(run("d = otherdir()"));
    EXPECT_EQ(var("d"), "C:\\MINE\\");
}

// A directory longer than a script string holds is never cut into the name of another
// directory: "otherdir" fails with 3101.
TEST_F(Other, ADirectoryTooLongForAScriptStringFailsTheExchange)
{
    std::string deep = "D:";
    // The loop stops at 312 characters, well over the 256 a script string holds.
    for (int i = 0; deep.size() < 309; ++i) deep += "\\LEVEL" + std::to_string(i);
    add_other(deep);
    ASSERT_FALSE(run("d = otherdir()"));
    EXPECT_EQ(var("LastError"), "3101");

    const std::string fits = "D:\\" + std::string(253, 'N'); // 256 characters: taken whole
    received.clear();
    // The first window has to go, or it could be asked again and answer with the long directory.
    mem.dll.remove_window(mem.dll.find_baylark_window(self));
    add_other(fits);
    ASSERT_TRUE(run("f = otherdir()"));
    EXPECT_EQ(var("f"), fits); // the final backslash does not fit a script string
}

TEST_F(Other, OtherupdPostsTheRefreshMessage)
{
    const platform::WindowId other = add_other("D:\\");
    ASSERT_TRUE(run("u = otherupd()"));
    ASSERT_EQ(mem.dll.posted().size(), 1u);
    EXPECT_EQ(mem.dll.posted()[0].window, other);
    EXPECT_EQ(mem.dll.posted()[0].message.message, platform::wm::Refresh);
    // Until here the message is only queued, and received is empty.
    mem.dll.deliver_posted();
    ASSERT_EQ(received.size(), 1u);
}

TEST_F(Other, AnsweringTheExchangeStoresOrEntersTheDirectory)
{
    platform::Services svc = mem.services();
    // 0 stores this instance's directory for the asker, without the final backslash that otherdir
    // adds; 1 below enters the stored directory and returns true.
    EXPECT_FALSE(library::answer_directory_exchange(svc, 0));
    EXPECT_EQ(mem.dll.dirdllcopy_read(257), "C:\\MINE");
    mem.file_system.add_directory("D:\\TREE");
    mem.file_system.add_directory("D:\\TREE\\PICK");
    mem.dll.dirdllcopy_write("D:\\TREE\\PICK");
    EXPECT_TRUE(library::answer_directory_exchange(svc, 1));
    EXPECT_EQ(mem.workdir.current(), "D:\\TREE\\PICK");
}

} // namespace
