// The walk over real directories: links, unreadable and vanishing directories, other file
// systems.
#include "tests/tree/tree_fixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace tree_test;
using testing::ElementsAre;

TEST(HostWalk, LinksAreShownInsideTheDriveOnlyAndNeverEntered)
{
    Drive drive(Backend::Host);
    drive.dir("A/B");
    fs::create_directory_symlink("..", drive.host("A/Up"));            // a loop up to the root
    fs::create_directory_symlink(drive.host("A"), drive.host("Inside")); // another name of A
    fs::create_directory_symlink("/usr", drive.host("Out"));           // out of the drive
    fs::create_directory_symlink("../c/A/B", drive.host("Relative"));  // through the drive's own name
    fs::create_symlink("nowhere", drive.host("Dangling"));
    drive.file("A/f.txt");
    fs::create_symlink("f.txt", drive.host("A/ToFile"));
    tree::DirectoryTree t;
    const Scan s = load(t, drive.file_system());
    EXPECT_THAT(lines(t), ElementsAre("0 C:\\", "1 C:\\A", "2 C:\\A\\B", "2 C:\\A\\Up", "1 C:\\Inside", "1 C:\\Relative"));
    EXPECT_TRUE(s.warnings.empty());
}

TEST(HostWalk, ADirectoryOfAnotherFileSystemIsShownButNotRead)
{
    struct stat root {}, proc {};
    if (::stat("/", &root) != 0 || ::stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
        GTEST_SKIP() << "/proc is not a file system of its own here";
    host::HostFileSystem z({{'Z', "/", 3}}, {}, {}, {});
    bool seen = false;
    for (const auto& f : z.find_for_walk(platform::DosPath{'Z', "\\"}))
        if (f.name == "proc") {
            seen = true;
            EXPECT_TRUE(f.leaf);
            EXPECT_EQ(f.attributes, platform::attr::Directory);
        }
    EXPECT_TRUE(seen);
    // A drive whose directory is on that file system reads it.
    host::HostFileSystem p({{'P', "/proc", 3}}, {}, {}, {});
    const std::string own = std::to_string(::getpid());
    seen = false;
    for (const auto& f : p.find_for_walk(platform::DosPath{'P', "\\"}))
        if (f.name == own) {
            seen = true;
            EXPECT_FALSE(f.leaf);
        }
    EXPECT_TRUE(seen);
}

// Runs the load in a child process without the superuser's rights (which read anything) and
// returns the node count as its exit status.
int count_unprivileged(Drive& drive, const fs::path& top)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            fs::permissions(top, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(200);
        }
        tree::DirectoryTree t;
        if (!load(t, drive.file_system()).loaded) ::_exit(201);
        ::_exit(t.node_count());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostWalk, AnUnreadableDirectoryIsShownWithoutSubdirectories)
{
    Drive drive(Backend::Host);
    drive.dir("Locked/Inner/Deeper");
    drive.dir("Open/Sub");
    fs::permissions(drive.host("Open"), fs::perms::all, fs::perm_options::add);
    fs::permissions(drive.host("Open/Sub"), fs::perms::all, fs::perm_options::add);
    fs::permissions(drive.host("Locked"), fs::perms::none);
    fs::permissions(drive.host(""), fs::perms::all, fs::perm_options::add);
    // Locked, Open and Open\Sub; nothing below Locked.
    EXPECT_EQ(count_unprivileged(drive, drive.top()), 3);
}

// A file service where, when the scan reads the first of the directories A and B, the
// other one vanishes.
class VanishingFileSystem : public host::HostFileSystem {
public:
    explicit VanishingFileSystem(const fs::path& root) : HostFileSystem({{'C', root.string(), 3}}, {}, {}, {}), m_root(root) {}
    std::vector<platform::FoundFile> find_for_walk(const platform::DosPath& directory) override
    {
        if (vanished.empty() && (directory.path == "\\A" || directory.path == "\\B")) {
            vanished = directory.path == "\\A" ? "B" : "A";
            fs::remove_all(m_root / vanished);
        }
        return HostFileSystem::find_for_walk(directory);
    }
    std::string vanished;

private:
    fs::path m_root;
};

TEST(HostWalk, ADirectoryRemovedDuringTheScanIsShownEmpty)
{
    Drive drive(Backend::Host);
    drive.dir("A/A1/A2");
    drive.dir("B/B1/B2");
    VanishingFileSystem vanishing(drive.host(""));
    tree::DirectoryTree t;
    const Scan s = load(t, vanishing);
    EXPECT_TRUE(s.loaded);
    if (vanishing.vanished == "B")
        EXPECT_THAT(lines(t), ElementsAre("0 C:\\", "1 C:\\A", "2 C:\\A\\A1", "3 C:\\A\\A1\\A2", "1 C:\\B"));
    else
        EXPECT_THAT(lines(t), ElementsAre("0 C:\\", "1 C:\\A", "1 C:\\B", "2 C:\\B\\B1", "3 C:\\B\\B1\\B2"));
}

} // namespace
