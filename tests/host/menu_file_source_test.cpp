// The Linux menu file: search, re-open by path, the stamp, whole-file reads.
#include "host/menu_file_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs HostMenuSource against real files in a fresh temporary directory with two search
// directories, "first" and "second". source() lists them in that order; open() looks a name up and
// reports the path it found, and reopen() takes that path later. The tests change the files
// between these calls to show which of them search and which do not.
class HostMenuSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/bl-menu-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directory(m_dir / "first");
        fs::create_directory(m_dir / "second");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void put(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string read_all(platform::MenuFile& file)
    {
        // The length is asked once, and reads may return less than requested, so the loop
        // continues from total. It stops at a failed or empty read, and the result is cut to the
        // bytes really read.
        std::string out(file.length(), '\0');
        std::size_t total = 0;
        while (total < out.size()) {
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

    // The same source object is asked again, so the new file in "first" must win over the one
    // found before.
    put(m_dir / "first" / "BAYLARK.BLM", "first");
    file = src.open("BAYLARK.BLM", path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "first");
}

TEST_F(HostMenuSourceTest, MatchesTheNameRegardlessOfCaseExactSpellingFirst)
{
    // Neither spelling equals BAYLARK.BLM. Both start with B, but the second letter decides: "B"
    // sorts before "b" in byte order, so Baylark.Blm comes first.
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
    const std::string dos = (m_dir / "second").string() + "\\M.BLM";
    auto file = src.open(dos, path);
    ASSERT_TRUE(file);
    EXPECT_EQ(read_all(*file), "direct");
    // The file exists in "second" alone. Had the search been applied to this full path, its last
    // part would have been found there.
    EXPECT_FALSE(src.open((m_dir / "first" / "M.BLM").string(), path));
}

TEST_F(HostMenuSourceTest, ReopenUsesThePathNotTheSearch)
{
    put(m_dir / "first" / "BAYLARK.BLM", "first");
    put(m_dir / "second" / "BAYLARK.BLM", "second");
    auto src = source();
    std::string path;
    ASSERT_TRUE(src.open("BAYLARK.BLM", path));
    // "second" still holds a file of this name, so a reopen that searched again would quietly
    // switch to another menu.
    fs::remove(m_dir / "first" / "BAYLARK.BLM");
    EXPECT_FALSE(src.reopen(path));
    EXPECT_FALSE(src.reopen(""));
}

// The stamp is the modification time to the nanosecond: an edit of the same size shows.
TEST_F(HostMenuSourceTest, StampSeesASameSizeEdit)
{
    const fs::path file = m_dir / "first" / "BAYLARK.BLM";
    put(file, "one = 1");
    // The two entries are access and modification time. Both edits share the second 1700000000 and
    // differ only in nanoseconds, 100 against 200.
    const timespec times1[2] = {{1700000000, 100}, {1700000000, 100}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times1, 0), 0);
    auto src = source();
    std::string path;
    const platform::FileStamp before = src.open("BAYLARK.BLM", path)->stamp();
    EXPECT_EQ(before, (platform::FileStamp{1700000000, 100}));

    // Writing sets the modification time to the present, so the chosen time has to be applied
    // after it.
    put(file, "one = 9");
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
    // A blocking open of a pipe for reading waits for a writer, and none ever comes here, so such
    // an open would hang the test.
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
    // From here a remembered "first/BAYLARK.BLM" would point below the root directory, so only an
    // absolute path can still be reopened.
    fs::current_path("/");
    EXPECT_TRUE(src.reopen(path)) << path;
    fs::current_path(old);
    EXPECT_EQ(path, (m_dir / "first" / "BAYLARK.BLM").string());
}

} // namespace
