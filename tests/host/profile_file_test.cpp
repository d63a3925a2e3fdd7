// The profile file on disk: kept lines, atomic rewrite, a read-only file, a profile that is
// a link, two processes writing at once, special files in the profile's place, and locks and
// links that another user planted.
#include "host/profile_file.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

namespace {

// --- Special files in the profile's place -------------------------------------------------

bool make_socket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd); // the socket file stays
    return ok;
}

enum class Reached { Directly, ThroughALink };

// The special file made by make, named as the profile directly or through a link: a write
// fails, says so on standard error, and leaves the file exactly what it was.
void expect_left_alone(const std::function<bool(const std::string&)>& make, Reached how)
{
    TempDir dir;
    const std::string special = dir.path() + "/special";
    ASSERT_TRUE(make(special)) << std::strerror(errno);
    std::string profile_path = special;
    if (how == Reached::ThroughALink) {
        profile_path = dir.path() + "/win.ini";
        ASSERT_EQ(::symlink("special", profile_path.c_str()), 0);
    }
    struct stat before{}, after{};
    ASSERT_EQ(::lstat(special.c_str(), &before), 0);
    host::ProfileFile profile(profile_path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile.write_string("A", "b", "c"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the profile " + profile_path + " was not written"), std::string::npos) << said;
    ASSERT_EQ(::lstat(special.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    if (how == Reached::ThroughALink) {
        EXPECT_TRUE(fs::is_symlink(profile_path));
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename().string().rfind(".special.bl-tmp-", 0) != 0) << e.path();
}

TEST(ProfileFile, ANamedPipeOrASocketIsNeverReplaced)
{
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
    } cases[] = {
        {"a named pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"a socket", make_socket},
    };
    for (const Case& c : cases)
        for (Reached how : {Reached::Directly, Reached::ThroughALink}) {
            SCOPED_TRACE(std::string(c.what) + (how == Reached::Directly ? " as the profile" : " behind a link"));
            expect_left_alone(c.make, how);
        }
}

// Root may write a device: a profile pointed at one must still never replace it. The device
// is made in the test's own directory (the null device's numbers), never the system's /dev.
TEST(ProfileFile, ADeviceIsNeverReplacedEvenByRoot)
{
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    const auto make_device = [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; };
    for (Reached how : {Reached::Directly, Reached::ThroughALink}) {
        SCOPED_TRACE(how == Reached::Directly ? "as the profile" : "behind a link");
        expect_left_alone(make_device, how);
    }
}

// --- Locks and links planted beside the profile -------------------------------------------

// The lock beside the profile is never opened through a link nor when it is not a regular
// file: a planted one fails the write, and nothing is made where a link points.
TEST(ProfileFile, APlantedLockIsRefusedNotFollowed)
{
    struct Case {
        const char* what;
        std::function<bool(const std::string& lock, const std::string& dir)> plant;
    } cases[] = {
        {"a link to a name not there",
         [](const std::string& lock, const std::string& dir) { return ::symlink((dir + "/made").c_str(), lock.c_str()) == 0; }},
        {"a link to another file",
         [](const std::string& lock, const std::string& dir) {
             std::ofstream(dir + "/other") << "keep";
             return ::symlink((dir + "/other").c_str(), lock.c_str()) == 0;
         }},
        {"a named pipe", [](const std::string& lock, const std::string&) { return ::mkfifo(lock.c_str(), 0600) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.path() + "/win.ini";
        std::ofstream(path) << "[A]\nb=old\n";
        ASSERT_TRUE(c.plant(path + ".lock", dir.path()));
        host::ProfileFile profile(path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(profile.write_string("A", "b", "new"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("its lock " + path + ".lock"), std::string::npos) << said;
        EXPECT_EQ(slurp(path), "[A]\nb=old\n");
        EXPECT_FALSE(fs::exists(dir.path() + "/made"));
        if (fs::exists(dir.path() + "/other")) {
            EXPECT_EQ(slurp(dir.path() + "/other"), "keep");
        }
    }
}

// Runs a shell command as the user nobody (a real second user); false when it failed.
bool as_nobody(const std::string& command)
{
    return std::system(("setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c '" + command + "'").c_str()) == 0;
}

// Why a second user cannot act here, "" when one can.
std::string no_second_user()
{
    if (::geteuid() != 0) return "needs root to act as a second user";
    if (std::system("command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1") != 0) return "no setpriv or no user nobody";
    return {};
}

// A directory the user nobody may enter, holding one that everybody may write (sticky, as /tmp).
struct SharedPlace {
    TempDir top;
    std::string shared = top.path() + "/shared";
    SharedPlace()
    {
        ::chmod(top.path().c_str(), 0755);
        ::mkdir(shared.c_str(), 0777);
        ::chmod(shared.c_str(), 01777);
    }
};

TEST(ProfileFile, ALockFileOfAnotherUserIsRefused)
{
    if (const std::string why = no_second_user(); !why.empty()) GTEST_SKIP() << why;
    SharedPlace place;
    const std::string path = place.shared + "/win.ini";
    std::ofstream(path) << "[A]\nb=old\n";
    ASSERT_TRUE(as_nobody("umask 0; : > " + path + ".lock"));
    host::ProfileFile profile(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile.write_string("A", "b", "new"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a file of this user's"), std::string::npos);
    EXPECT_EQ(slurp(path), "[A]\nb=old\n");
}

// In a directory others may write, a profile link that another user planted is not followed
// (it would have the profile written into a file of their choosing, here a shell's start-up
// file); the user's own link there, and one of the directory's owner, are.
TEST(ProfileFile, ALinkOfAnotherUserInASharedDirectoryIsNotFollowed)
{
    if (const std::string why = no_second_user(); !why.empty()) GTEST_SKIP() << why;
    SharedPlace place;
    const std::string victim = place.top.path() + "/bashrc";
    std::ofstream(victim) << "export PS1=mine\n";
    struct stat before{};
    ASSERT_EQ(::stat(victim.c_str(), &before), 0);
    const std::string planted = place.shared + "/win.ini";
    ASSERT_TRUE(as_nobody("ln -s " + victim + " " + planted));
    host::ProfileFile profile(planted);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile.write_string("A", "b", "new"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a link of another user"), std::string::npos);
    struct stat after{};
    ASSERT_EQ(::stat(victim.c_str(), &after), 0);
    EXPECT_EQ(slurp(victim), "export PS1=mine\n");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_TRUE(fs::is_symlink(planted));
    // Nor is such a link read: the profile it leads to would be theirs (its drives, devices
    // and the commands of its associations).
    const std::string their_profile = place.top.path() + "/their.ini", planted_read = place.shared + "/read.ini";
    std::ofstream(their_profile) << "[Extensions]\ntxt=their-program ^.txt\n";
    ASSERT_TRUE(as_nobody("ln -s " + their_profile + " " + planted_read));
    host::ProfileFile read_through(planted_read);
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_through.get_string("Extensions", "txt", "none"), "none");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a link of another user"), std::string::npos);

    // The user's own link in the same place leads to the user's file.
    const std::string mine = place.shared + "/mine.ini", real = place.top.path() + "/real.ini";
    ASSERT_EQ(::symlink(real.c_str(), mine.c_str()), 0);
    host::ProfileFile own(mine);
    EXPECT_TRUE(own.write_string("A", "b", "1"));
    EXPECT_EQ(slurp(real), "[A]\nb=1\n");
    EXPECT_EQ(own.get_string("A", "b", "none"), "1");

    // A link of the owner of a directory others may write is followed too (nobody's own).
    const std::string theirs = place.top.path() + "/theirs";
    ASSERT_EQ(::mkdir(theirs.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(as_nobody("ln -s " + real + " " + theirs + "/win.ini"));
    host::ProfileFile owners(theirs + "/win.ini");
    EXPECT_TRUE(owners.write_string("A", "b", "2"));
    EXPECT_EQ(slurp(real), "[A]\nb=2\n");
}

} // namespace
