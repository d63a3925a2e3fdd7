// The Linux menu file: search, re-open by path, the stamp, whole-file reads.
#include "host/host_services.h"
#include "host/menu_file_source.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks how menu files are found, read, stamped and created, using real files in a temporary
// directory made for each test. That directory holds two search directories, "first" and "second",
// and source() builds a menu source that looks through them in this order. A test puts files in
// place, opens one by name, which also fills in the path it was found at, and may later reopen it
// by that path. Some tests change the current directory, which the whole process shares, and set
// it back before they end.
class HostMenuSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/bl-menu-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directory(m_dir / "first");
        fs::create_directory(m_dir / "second");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void put(const fs::path& path, const std::string& bytes)
    {
        // Binary mode keeps line ends as given. The temporary stream closes at the end of the
        // statement, so the bytes are in the file when put() returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string read_all(platform::MenuFile& file)
    {
        std::string out(file.length(), '\0');
        std::size_t total = 0;
        while (total < out.size()) {
            // One read may bring fewer bytes than asked for, so the loop goes on behind what it
            // has. It ends on an error or at the end of the file, and the text is then cut to what
            // was really read.
            auto n = file.read(out.data() + total, out.size() - total);
            if (!n || *n == 0) break;
            total += *n;
        }
        out.resize(total);
        return out;
    }
    host::HostMenuSource source() { return host::HostMenuSource({(m_dir / "first").string(), (m_dir / "second").string()}); }

    fs::path m_dir;
};

TEST_F(HostMenuSourceTest, SearchesTheDirectoriesInOrder)
{
    put(m_dir / "second" / "BAYLARK.BLM", "second");
    auto src = source();
    std::string path;
    auto file = src.open("BAYLARK.BLM", path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "second");
    EXPECT_EQ(path, (m_dir / "second" / "BAYLARK.BLM").string());

    // The same source object must notice the file added now, so the directories have to be
    // searched at each open. "first" then wins over the copy in "second".
    put(m_dir / "first" / "BAYLARK.BLM", "first");
    file = src.open("BAYLARK.BLM", path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "first");
}

TEST_F(HostMenuSourceTest, MatchesTheNameRegardlessOfCaseExactSpellingFirst)
{
    // Neither spelling equals BAYLARK.BLM, so byte order decides the first open: 'B' is 66 and 'b'
    // is 98, which puts Baylark.Blm ahead. The second open names baylark.blm exactly and gets it
    // in spite of that order.
    put(m_dir / "first" / "baylark.blm", "lower");
    put(m_dir / "first" / "Baylark.Blm", "mixed");
    auto src = source();
    std::string path;
    auto file = src.open("BAYLARK.BLM", path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "mixed") << "first variant in byte order";
    file = src.open("baylark.blm", path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "lower");
}

TEST_F(HostMenuSourceTest, NameWithDirectoryIsNotSearchedAndBackslashesWork)
{
    put(m_dir / "second" / "M.BLM", "direct");
    auto src = source();
    std::string path;
    EXPECT_FALSE(src.open("M.BLM", path) == nullptr);
    // Only the last separator is a backslash. Linux allows that character in file names, so the
    // source itself has to read it as a separator.
    const std::string dos = (m_dir / "second").string() + "\\M.BLM";
    auto file = src.open(dos, path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "direct");
    // M.BLM exists in "second" but not in "first". A name with a directory must fail here and not
    // go on to the search.
    EXPECT_FALSE(src.open((m_dir / "first" / "M.BLM").string(), path));
}

TEST_F(HostMenuSourceTest, ReopenUsesThePathNotTheSearch)
{
    put(m_dir / "first" / "BAYLARK.BLM", "first");
    put(m_dir / "second" / "BAYLARK.BLM", "second");
    auto src = source();
    std::string path;
    ASSERT_TRUE(src.open("BAYLARK.BLM", path));
    // The copy in "second" remains, so a reopen that searched again would find it and wrongly
    // succeed.
    fs::remove(m_dir / "first" / "BAYLARK.BLM");
    EXPECT_FALSE(src.reopen(path));
    EXPECT_FALSE(src.reopen(""));
}

// The stamp is the modification time to the nanosecond: an edit of the same size shows.
TEST_F(HostMenuSourceTest, StampSeesASameSizeEdit)
{
    const fs::path file = m_dir / "first" / "BAYLARK.BLM";
    put(file, "one = 1");
    // The first entry is the access time and the second the modification time, each as seconds and
    // nanoseconds.
    const timespec times1[2] = {{1700000000, 100}, {1700000000, 100}};
    // Set after the write, because writing gives the file the current time.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times1, 0), 0);
    auto src = source();
    std::string path;
    const platform::FileStamp before = src.open("BAYLARK.BLM", path)->stamp();
    EXPECT_EQ(before, (platform::FileStamp{1700000000, 100}));

    put(file, "one = 9");
    // Just the nanoseconds differ, 100 against 200, and both texts are 7 bytes long. A stamp in
    // whole seconds, or a look at the length, would miss the edit.
    const timespec times2[2] = {{1700000000, 200}, {1700000000, 200}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times2, 0), 0);
    auto reopened = src.reopen(path);
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened->stamp(), before);
    EXPECT_EQ(reopened->length(), 7u);
    EXPECT_EQ(read_all(*reopened), "one = 9");
}

TEST_F(HostMenuSourceTest, RefusesDirectoriesAndPipesWithoutBlocking)
{
    fs::create_directory(m_dir / "first" / "DIR.BLM");
    // A plain open of a pipe for reading waits for a writer, and none ever comes here, so a source
    // that blocked would hang the test.
    ASSERT_EQ(::mkfifo((m_dir / "first" / "PIPE.BLM").c_str(), 0600), 0);
    auto src = source();
    std::string path;
    EXPECT_FALSE(src.open("DIR.BLM", path));
    EXPECT_FALSE(src.open("PIPE.BLM", path));
    EXPECT_FALSE(src.open("", path));
}

TEST_F(HostMenuSourceTest, RemembersAnAbsolutePathForARelativeSearchDirectory)
{
    put(m_dir / "first" / "BAYLARK.BLM", "x");
    const fs::path old = fs::current_path();
    fs::current_path(m_dir);
    host::HostMenuSource src({"first"});
    std::string path;
    ASSERT_TRUE(src.open("BAYLARK.BLM", path));
    // Moves away from the directory that "first" was relative to. A path remembered as
    // first/BAYLARK.BLM would now be looked for under the root and not be found.
    fs::current_path("/");
    EXPECT_TRUE(src.reopen(path)) << path;
    fs::current_path(old);
    EXPECT_EQ(path, (m_dir / "first" / "BAYLARK.BLM").string());
}

// A menu file the user named is searched in the current directory first; the default name never
// is: a BAYLARK.BLM that came with downloaded files must not run its start-up block because
// NewLark was started among them.
TEST_F(HostMenuSourceTest, TheDefaultNameIsSearchedOnlyInTheUsersAndTheProgramsDirectories)
{
    testing_support::ScopedEnvironment env;
    env.set("HOME", (m_dir / "home").string());
    const fs::path old = fs::current_path();
    fs::current_path(m_dir / "first");
    put(m_dir / "first" / "BAYLARK.BLM", "planted");

    const std::string program = host::program_directory();
    // For a program in /opt/x/bin this gives /opt/x/share/baylark. The path is worked out as text,
    // so the directory need not exist.
    const std::string data = (fs::path(program) / ".." / "share" / "baylark").lexically_normal().string();
    env.set("XDG_CONFIG_HOME", (m_dir / "config").string());
    EXPECT_EQ(host::default_menu_search_directories(),
              (std::vector<std::string>{(m_dir / "config" / "baylark").string(), data}));
    // A relative XDG_CONFIG_HOME must be ignored, with .config under HOME taking its place.
    env.set("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(host::default_menu_search_directories(),
              (std::vector<std::string>{(m_dir / "home" / ".config" / "baylark").string(), data}));
    EXPECT_EQ(host::default_menu_path("BAYLARK.BLM"), (m_dir / "home" / ".config" / "baylark" / "BAYLARK.BLM").string());

    std::string path;
    // The current directory holds the planted file, and the default search must pass it by.
    host::HostMenuSource by_default(host::default_menu_search_directories());
    EXPECT_FALSE(by_default.open("BAYLARK.BLM", path)) << path;
    // The search for a menu file the user named does find the planted file, which shows that the
    // miss above came from the choice of directories and not from the file.
    host::HostMenuSource named(host::menu_search_directories(""));
    auto file = named.open("BAYLARK.BLM", path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "planted");
    fs::current_path(old);
}

// A new menu file appears whole, in directories made private, and never in place of anything.
TEST_F(HostMenuSourceTest, ANewMenuFileIsWrittenWholeAndReplacesNothing)
{
    // Neither level exists yet, so the write has to create both, and both must be open to the
    // owner alone.
    const fs::path dir = m_dir / "config" / "baylark";
    const fs::path file = dir / "BAYLARK.BLM";
    std::string problem;
    ASSERT_TRUE(host::write_new_menu_file(file.string(), "&Menu\r\n", problem)) << problem;
    EXPECT_EQ(fs::status(m_dir / "config").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "&Menu\r\n");
    // Exactly one entry may be there: a temporary file used for the writing must be gone by now.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a leftover beside it";

    // What is there stays: a file, and a link (dangling or not) that a write would follow.
    EXPECT_FALSE(host::write_new_menu_file(file.string(), "other", problem));
    EXPECT_FALSE(problem.empty());
    std::ifstream again(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "&Menu\r\n");
    // The link points to a file that does not exist. A write that followed it would create TARGET,
    // so the check below looks for that file as well as for the refusal.
    fs::create_symlink(m_dir / "first" / "TARGET", dir / "LINKED.BLM");
    EXPECT_FALSE(host::write_new_menu_file((dir / "LINKED.BLM").string(), "other", problem));
    EXPECT_FALSE(fs::exists(m_dir / "first" / "TARGET"));
    // A directory that cannot be made fails with the reason.
    put(m_dir / "plain", "x");
    // "plain" is a file, so no directory of that name can be made and the write has to fail.
    EXPECT_FALSE(host::write_new_menu_file((m_dir / "plain" / "BAYLARK.BLM").string(), "x", problem));
    EXPECT_FALSE(problem.empty());
}

} // namespace
