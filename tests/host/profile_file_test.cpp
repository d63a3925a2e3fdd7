// The profile file on disk: kept lines, atomic rewrite, a read-only file, a profile that is
// a link, and two processes writing at once.
#include "host/profile_file.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;
namespace fs = std::filesystem;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProfileFile, WriteKeepsOtherLinesAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir.path() + "/win.ini";
    std::ofstream(path) << "; mine\r\n[intl]\r\nsDate=.\r\n[NewLark]\r\nBetaWarn=1\r\n";
    host::ProfileFile profile(path);
    ASSERT_TRUE(profile.write_string("newlark", "betawarn", "0"));
    ASSERT_TRUE(profile.write_string("NewLark", "Greeting", "Hi"));
    EXPECT_EQ(slurp(path), "; mine\r\n[intl]\r\nsDate=.\r\n[NewLark]\r\nbetawarn=0\r\nGreeting=Hi\r\n");
    EXPECT_EQ(profile.get_string("NEWLARK", "GREETING", "x"), "Hi");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename() == "win.ini" || e.path().filename() == "win.ini.lock") << e.path();
}

TEST(ProfileFile, AMissingFileAndItsDirectoriesAreMade)
{
    TempDir dir;
    const std::string path = dir.path() + "/config/baylark/win.ini";
    host::ProfileFile profile(path);
    EXPECT_EQ(profile.get_string("A", "b", "fallback"), "fallback");
    ASSERT_TRUE(profile.write_string("A", "b", "c"));
    EXPECT_EQ(slurp(path), "[A]\nb=c\n");
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(ProfileFile, AReadOnlyFileIsLeftAlone)
{
    TempDir dir;
    const std::string path = dir.path() + "/win.ini";
    std::ofstream(path) << "[A]\nb=old\n";
    ::chmod(path.c_str(), 0444);
    host::ProfileFile profile(path);
    EXPECT_FALSE(profile.write_string("A", "b", "new"));
    EXPECT_EQ(slurp(path), "[A]\nb=old\n");
}

TEST(ProfileFile, AnEntryWithALineBreakIsNotWritten)
{
    TempDir dir;
    const std::string path = dir.path() + "/win.ini";
    std::ofstream(path) << "[Extensions]\ntxt=edit ^.txt\n";
    host::ProfileFile profile(path);
    EXPECT_FALSE(profile.write_string("NewLark", "Greeting", "hi\n[Extensions]\ntxt=evil ^"));
    EXPECT_EQ(profile.get_string("Extensions", "txt", ""), "edit ^.txt");
}

TEST(ProfileFile, AProfileThatIsALinkStaysALink)
{
    TempDir dir;
    const std::string real = dir.path() + "/dotfiles-win.ini";
    const std::string link = dir.path() + "/win.ini";
    std::ofstream(real) << "[A]\nb=1\n";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    host::ProfileFile profile(link);
    ASSERT_TRUE(profile.write_string("A", "b", "2"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(real), "[A]\nb=2\n");
}

TEST(ProfileFile, TwoProcessesWritingAtOnceLoseNoKey)
{
    TempDir dir;
    const std::string path = dir.path() + "/win.ini";
    std::ofstream(path) << "[Race]\n";
    constexpr int Keys = 60;
    ChildProcess a({BL_DLL_PEER, "iniwrite", path, "a", std::to_string(Keys)});
    ChildProcess b({BL_DLL_PEER, "iniwrite", path, "b", std::to_string(Keys)});
    ASSERT_EQ(a.read_line(), "READY");
    ASSERT_EQ(b.read_line(), "READY");
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    host::ProfileFile profile(path);
    int missing = 0;
    for (int i = 0; i < Keys; ++i)
        for (const char* prefix : {"a", "b"})
            if (profile.get_string("Race", prefix + std::to_string(i), "<missing>") != std::to_string(i)) ++missing;
    EXPECT_EQ(missing, 0);
}

} // namespace

// Every test program runs with a private home, runtime directory, profile and BL-DLL session, so
// that a test run never sees or changes the user's own programs or settings.
TEST(TestEnvironment, IsPrivateToTheTestRun)
{
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "BAYLARK_WININI", "BAYLARK_SESSION"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_NE(std::string(value), "") << name;
    }
    const std::string home = std::getenv("HOME");
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "BAYLARK_WININI"})
        EXPECT_EQ(std::string(std::getenv(name)).rfind(home.substr(0, home.rfind('/')), 0), 0u) << name;
    EXPECT_EQ(host::default_profile_path(), std::getenv("BAYLARK_WININI"));
}

// A dangling link as the profile: the write makes the file it names and keeps the link. A link
// that loops is refused (no write) and left as it is.
TEST(ProfileFile, ADanglingLinkIsWrittenThroughAndALoopIsRefused)
{
    TempDir dir;
    const std::string link = dir.path() + "/win.ini";
    const std::string real = dir.path() + "/dotfiles/win.ini";
    ASSERT_EQ(::symlink("dotfiles/win.ini", link.c_str()), 0);
    host::ProfileFile profile(link);
    ASSERT_TRUE(profile.write_string("A", "b", "1"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(real), "[A]\nb=1\n");

    const std::string loop_a = dir.path() + "/loop-a.ini", loop_b = dir.path() + "/loop-b.ini";
    ASSERT_EQ(::symlink(loop_b.c_str(), loop_a.c_str()), 0);
    ASSERT_EQ(::symlink(loop_a.c_str(), loop_b.c_str()), 0);
    host::ProfileFile looping(loop_a);
    EXPECT_FALSE(looping.write_string("A", "b", "1"));
    EXPECT_TRUE(fs::is_symlink(loop_a));
    EXPECT_EQ(fs::read_symlink(loop_a), loop_b);
}

// A write killed half way leaves no file of its own naming behind for long: the next write
// removes what no live writer holds, and nothing else.
TEST(ProfileFile, LeftoversOfAKilledWriteAreRemovedByTheNextWrite)
{
    TempDir dir;
    const std::string path = dir.path() + "/win.ini";
    std::ofstream(path) << "[A]\nb=1\n";
    std::ofstream(dir.path() + "/.win.ini.bl-tmp-0123456789ab") << "[A]\nb=half";
    std::ofstream(dir.path() + "/win.ini.backup") << "the user's";
    std::ofstream(dir.path() + "/.win.ini.bl-tmp-mine") << "the user's too";
    host::ProfileFile profile(path);
    ASSERT_TRUE(profile.write_string("A", "b", "2"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".win.ini.bl-tmp-mine", "win.ini", "win.ini.backup", "win.ini.lock"}));
}

// A named pipe as the profile never blocks a lookup; it reads as an empty profile.
TEST(ProfileFile, ANamedPipeIsNotRead)
{
    TempDir dir;
    const std::string path = dir.path() + "/win.ini";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    host::ProfileFile profile(path);
    EXPECT_EQ(profile.get_string("A", "b", "fallback"), "fallback");
}
