// The exports of BL-DLL within one process: the shared buffer, the idle counter and the
// hook's notifications, the memory mode, the interrupts and the window search.
#include "dll/bl_dll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(DirDllCopy, ReadDeliversAtMostSizeMinusOneCharacters)
{
    // 3 + 197 = 200 characters lie above the 128 that the first read can take and below the 255
    // that a write keeps, so any cut seen here comes from the read.
    std::string dir = "C:\\" + std::string(197, 'D');
    ASSERT_EQ(dir.size(), 200u);
    DIRDLLCOPY(dir.data(), 0, 0);
    char buf[300];
    // A size of 129 leaves room for 128 characters and the terminating zero.
    DIRDLLCOPY(buf, 1, 129);
    EXPECT_EQ(std::string(buf), dir.substr(0, 128));
    DIRDLLCOPY(buf, 1, sizeof buf);
    EXPECT_EQ(std::string(buf), dir);
}

TEST(DirDllCopy, WriteKeepsAtMost255Characters)
{
    std::string long_dir(300, 'x');
    DIRDLLCOPY(long_dir.data(), 0, 0);
    // With room for more than the 300 characters written, the cut to 255 must have happened when
    // they were stored.
    char buf[400];
    DIRDLLCOPY(buf, 1, sizeof buf);
    EXPECT_EQ(std::string(buf), std::string(255, 'x'));
}

TEST(QueryActivity, CountsIdleTimeUntilTheNextInput)
{
    QUERYACTIVITY(0, 0);
    BLEVENTMSG key{0x0100, 0, 0, 0};
    DARECORDHOOK(0, 0, &key); // start from a fresh input
    // A query returns the count as it stood before its own 60 is added: 0, then 60, then 120. The
    // hook call further down sets it back to 0.
    EXPECT_EQ(QUERYACTIVITY(1, 60), 0u);
    EXPECT_EQ(QUERYACTIVITY(1, 60), 60u);
    EXPECT_EQ(QUERYACTIVITY(1, 60), 120u);
    DARECORDHOOK(0, 0, &key);
    EXPECT_EQ(QUERYACTIVITY(1, 60), 0u);
    // Other hook codes are only passed on.
    DARECORDHOOK(1, 0, &key);
    // Passing 0 reads the 60 left by the query before. Had hook code 1 counted as input, this
    // would be 0.
    EXPECT_EQ(QUERYACTIVITY(1, 0), 60u);
}

TEST(RecordHook, NotifiesEachEventWithMouseMovesMarked)
{
    std::vector<std::uint32_t> wparams;
    // The handler writes to wparams by reference, so the window has to be unregistered before the
    // vector goes out of scope.
    const std::uint32_t window = dll::register_window("BaylarkIsGreat", [&](const dll::Message& m) {
        if (m.message == dll::WmUser) wparams.push_back(m.wparam);
        return 0;
    });
    ASSERT_NE(window, 0u);
    EXPECT_EQ(INSTALLRECORD(1, window), 1);
    QUERYACTIVITY(0, 1); // notify flag on
    BLEVENTMSG move{dll::WmMouseMove, 0, 0, 0};
    BLEVENTMSG key{0x0100, 0, 0, 0};
    for (int i = 0; i < 10; ++i) DARECORDHOOK(0, 0, &move);
    DARECORDHOOK(0, 0, &key);
    // Repeats until a call with a 200 ms limit handles nothing, since one call need not take all
    // eleven messages.
    while (dll::dispatch_incoming(200) > 0) {
    }
    ASSERT_EQ(wparams.size(), 11u);
    // The ten moves carry wparam 1 and the key 0. The key was sent last and must arrive last, so
    // the order is checked too.
    EXPECT_EQ(std::count(wparams.begin(), wparams.end(), 1u), 10);
    EXPECT_EQ(wparams.back(), 0u);

    QUERYACTIVITY(0, 0); // notify flag off: no more notifications
    wparams.clear();
    DARECORDHOOK(0, 0, &key);
    // Gives a stray notification 100 ms to arrive, otherwise an empty list would prove little.
    dll::dispatch_incoming(100);
    EXPECT_TRUE(wparams.empty());
    EXPECT_EQ(INSTALLRECORD(0, 0), 1);
    dll::unregister_window(window);
}

TEST(Win3Mode, StoresAndReportsTheMemoryMode)
{
    EXPECT_EQ(WIN3MODE(1, 3), 3);
    // With a first argument of 0 the call reads: the 1 passed along is ignored and the stored 3
    // comes back.
    EXPECT_EQ(WIN3MODE(0, 1), 3);
    EXPECT_EQ(WIN3MODE(1, 0), 0);
}

TEST(MyInt86x, AnswersAsIfNoInterruptServiceExists)
{
    struct Case {
        std::uint16_t interrupt, ax, expected;
    } cases[] = {
        {0x2F, 0x1600, 0x1600}, // no enhanced mode: AL 00h
        {0x2F, 0x16FF, 0x1600},
        {0x67, 0x4200, 0},      // no expanded memory
        {0x67, 0x4000, 0},
        {0x10, 0x0003, 0x1234}, // nothing raised
        {0x21, 0x3000, 0x1234},
    };
    // 0x1600 and 0x16FF both give 0x1600, so the low byte is cleared rather than echoed. The last
    // two cases differ in ax and still give the same 0x1234, so that answer does not depend on ax.
    for (const Case& c : cases) EXPECT_EQ(MYINT86X(c.interrupt, c.ax), c.expected) << std::hex << c.interrupt;
}

TEST(FindBaylarkWindow, SkipsTheGivenWindowAndOtherClasses)
{
    // Holds if no window of the searched class is left registered from an earlier test.
    EXPECT_EQ(FINDBAYLARKWINDOW(0), 0u);
    const std::uint32_t tree = dll::register_window("BayTree", [](const dll::Message&) { return 0; });
    EXPECT_EQ(FINDBAYLARKWINDOW(0), 0u);
    const std::uint32_t main = dll::register_window("Peanuts24", [](const dll::Message&) { return 0; });
    ASSERT_NE(main, 0u);
    // The argument names the window to skip, and 0 skips none.
    EXPECT_EQ(FINDBAYLARKWINDOW(0), main);
    EXPECT_EQ(FINDBAYLARKWINDOW(main), 0u); // the only NewLark window
    const std::uint32_t second = dll::register_window("Peanuts24", [](const dll::Message&) { return 0; });
    // Skipping either of the two leaves one candidate, so both checks hold whatever the order of
    // the search.
    EXPECT_EQ(FINDBAYLARKWINDOW(main), second);
    EXPECT_EQ(FINDBAYLARKWINDOW(second), main);
    dll::unregister_window(second);
    dll::unregister_window(main);
    dll::unregister_window(tree);
    EXPECT_EQ(FINDBAYLARKWINDOW(0), 0u);
}

TEST(Messages, SendToOwnWindowRunsItsHandlerAtOncePostWaitsForDispatch)
{
    int seen = 0;
    const std::uint32_t w = dll::register_window("Peanuts24", [&](const dll::Message& m) {
        ++seen;
        return static_cast<std::int32_t>(m.wparam) * 2;
    });
    // The handler doubles wparam, so 21 comes back as 42: the argument reached it and its result
    // reached the sender.
    const dll::SendResult r = dll::send_message(w, dll::WmSyscommand, 21, 0);
    EXPECT_EQ(r.status, dll::SendStatus::Answered);
    EXPECT_EQ(r.result, 42);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(dll::post_message(w, dll::WmUser + 10, 0, 0));
    // Still 1, because a posted message waits until dispatch_incoming runs the handler.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(dll::dispatch_incoming(1000), 1);
    EXPECT_EQ(seen, 2);
    dll::unregister_window(w);
    EXPECT_EQ(dll::send_message(w, dll::WmSyscommand, 1, 0).status, dll::SendStatus::NoWindow);
    EXPECT_FALSE(dll::post_message(w, dll::WmUser, 0, 0));
}

TEST(SharedState, IsPrivateToTheUser)
{
    // Linux shows POSIX shared memory objects as files under /dev/shm. The name brings its own
    // leading slash.
    const std::string name = "/dev/shm" + dll::shared_memory_name();
    WIN3MODE(0, 0); // makes sure the object exists
    struct stat st{};
    ASSERT_EQ(::stat(name.c_str(), &st), 0) << name;
    // The mask drops the file type bits from st_mode and leaves the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    dll::register_window("BayTree", [](const dll::Message&) { return 0; });
    ASSERT_EQ(::stat(dll::socket_directory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace

namespace {

TEST(BringWinForth, AsksABaylarkWindowToRestoreItself)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    const std::uint32_t w = dll::register_window("BayTree", [&](const dll::Message& m) {
        got.emplace_back(m.message, m.wparam);
        return 0;
    });
    BRINGWINFORTH(w);
    BRINGWINFORTH(w + 1000); // no such window: nothing happens
    while (dll::dispatch_incoming(200) > 0) {
    }
    // Comparing the whole list also shows that the call for w + 1000 added no second entry.
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{dll::WmSyscommand, dll::ScRestore}}));
    dll::unregister_window(w);
}

} // namespace
