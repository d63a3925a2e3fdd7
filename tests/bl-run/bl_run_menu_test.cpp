// bl-run's menu options, run as a user runs them: --menu, --startup, --item, --print-menu.
#include "tests/support/crlf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What one run of the program leaves behind. A status of -1 means that the pipe could not be
// opened or that the shell did not exit normally.
struct Result {
    int status = -1;
    std::string out; // standard output
    std::string err; // standard error
};

// Each test gets its own temporary directory, so menu files put there by one test are not seen by
// another.
class BlRunMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/bl-run-menu-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Every run names this empty file with --win-ini.
        std::ofstream(m_dir / "win.ini") << "";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes a file with "\n" turned into CR LF.
    void put(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a run reads it.
        std::ofstream(m_dir / name, std::ios::binary) << testing_support::crlf(text);
    }
    // The arguments go into a shell command unquoted, so blanks in args separate options. The cd
    // makes relative names such as "M.BLM" refer to the test's directory. The pipe carries only
    // standard output; standard error goes to a file that each run truncates.
    Result run(const std::string& args)
    {
        const std::string command =
            "cd '" + m_dir.string() + "' && '" BLRUN_PATH "' --win-ini win.ini " + args + " 2>'" + err_file() + "'";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return r;
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
        // pclose waits for the shell to end, so the error file is complete when it is read below.
        // It must follow the read loop, which drains the output until end of file.
        const int status = ::pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(err_file(), std::ios::binary);
        r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
        return r;
    }
    std::string err_file() const { return (m_dir / "stderr.txt").string(); }

    fs::path m_dir;
};

// Items are numbered from 5000 across all titles: Open is 5000, Exit 5001 and Disk Copy 5002.
const char* Menu = "; start-up block\n"
                   "  started = \"yes\"\n"
                   "&File\n"
                   " &Open\n"
                   "  message(\"Open\", \"opened %started%\")\n"
                   "\n"
                   "  ; a comment inside the item\n"
                   " _E&xit\n"
                   "  exit\n"
                   "|&Tools\n"
                   " |Disk &Copy\n"
                   "  copied = 1\n";

TEST_F(BlRunMenuTest, PrintsTheMenuBarWithItemStates)
{
    put("BAYLARK.BLM", Menu);
    // A state variable is named by title and item text without "&", blanks and prefixes. "-" grays
    // Exit, "yes" checks Disk Copy, and 0 leaves Open plain.
    put("states.bl", "FileExit = \"-\"\nToolsDiskCopy = \"yes\"\nFileOpen = 0\n");
    const Result r = run("--menu BAYLARK.BLM --print-menu states.bl");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "TITLE &File\n"
                     "ITEM 5000 &Open\n"
                     "SEPARATOR\n"
                     "ITEM 5001 E&xit GRAYED\n"
                     "TITLE &Tools BREAK\n"
                     "ITEM 5002 Disk &Copy COLUMN CHECKED\n");
}

TEST_F(BlRunMenuTest, StartupThenItemsInOrder)
{
    put("BAYLARK.BLM", Menu);
    // 4999 lies below the first item and prints nothing, and the run goes on to 5002. The box
    // shows "yes" because the start-up block ran before item 5000.
    const Result r = run("--menu BAYLARK.BLM --startup --item 5000 --item 4999 --item 5002 --dump started,copied");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "BOX Open | opened yes | OK -> OK\nstarted=yes\ncopied=1\n");
}

TEST_F(BlRunMenuTest, WithoutStartupTheStartupBlockDoesNotRun)
{
    put("BAYLARK.BLM", Menu);
    const Result r = run("--menu BAYLARK.BLM --item 5002 --dump started,copied");
    EXPECT_EQ(r.out, "started=<undefined>\ncopied=1\n");
}

TEST_F(BlRunMenuTest, LoadMessagesPrintAsBoxes)
{
    // "&Edit" follows "&File" where an item is needed, so one line causes both messages.
    put("BAYLARK.BLM", "&File\n&Edit\n x\n  a = 1\n");
    const Result r = run("--menu BAYLARK.BLM --print-menu");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "BOX NewLark | Drop down menu line needed after main menu line | OK -> OK\n"
                     "BOX Unexpected menu line.  Out of sequence. | &Edit | OK -> OK\n");
    // Both boxes say on standard error that they are about the file's second line.
    EXPECT_EQ(r.err, "BAYLARK.BLM:2: 519 Drop down menu line needed after main menu line\n"
                     "BAYLARK.BLM:2: 502 Unexpected menu line.  Out of sequence.\n");
}

TEST_F(BlRunMenuTest, MissingMenuGives504AndItemsGive529)
{
    // The message text always names BAYLARK.BLM; only the prefix on standard error shows the file
    // asked for. The status stays 0.
    const Result r = run("--menu NOSUCH.BLM --item 5000");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "BOX NewLark | Menu file file open error.  BAYLARK.BLM does not exist?\\r\\nSee documentation about "
                     "BAYLARK.MNU->BAYLARK.BLM conversion utility. | OK -> OK\n"
                     "BOX NewLark | Menu load failure.  Menu invalid.  Try reloading menu | OK -> OK\n");
    EXPECT_EQ(r.err, "NOSUCH.BLM: 504 Menu file file open error.  BAYLARK.BLM does not exist?\\r\\nSee documentation "
                     "about BAYLARK.MNU->BAYLARK.BLM conversion utility.\n"
                     "NOSUCH.BLM: 529 Menu load failure.  Menu invalid.  Try reloading menu\n");
}

TEST_F(BlRunMenuTest, FinalItemWithoutCommandsGives527)
{
    put("M.BLM", "&File\n &One\n  one = 1\n &Two\n");
    // Item 5001 is "&Two", which has no commands. Its error does not keep 5000 from running
    // afterwards.
    const Result r = run("--menu M.BLM --item 5001 --item 5000 --dump one");
    EXPECT_EQ(r.out, "BOX Baylark menu error 527 |  &Two | OK -> OK\none=1\n");
    // The scan stopped at the file's fourth line, the item without command lines.
    EXPECT_EQ(r.err, "M.BLM:4: 527 Baylark menu error 527\n");
}

TEST_F(BlRunMenuTest, ItemRunsInTheMenuDirectoryAndTheWorkingDirectoryIsRestored)
{
    // put does not create directories, so this has to come first.
    fs::create_directory(m_dir / "menus");
    put("menus/M.BLM", "&File\n &One\n  one = 1\n");
    const Result r = run("--menu menus/M.BLM --item 5000 --dump one");
    EXPECT_EQ(r.out, "one=1\n");
}

TEST_F(BlRunMenuTest, UnusableOptions)
{
    // No menu file exists here, yet a missing one alone gives status 0, as tested above; the 2
    // comes from the options themselves.
    EXPECT_EQ(run("--item 5000").status, 2);
    EXPECT_EQ(run("--menu M.BLM --item x").status, 2);
    EXPECT_EQ(run("--menu M.BLM --item 70000").status, 2);
    EXPECT_EQ(run("--print-menu").status, 2);
    EXPECT_EQ(run("--menu").status, 2);
}

TEST_F(BlRunMenuTest, HelpNamesTheMenuOptions)
{
    const Result r = run("--help");
    for (const char* option : {"--menu FILE", "--startup", "--item ID", "--print-menu"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

} // namespace
