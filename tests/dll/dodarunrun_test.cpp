// DODARUNRUN and IGNITEBAYLARK on the host: the program search, the parameter text as plain
// arguments (never a shell), the 255-character limit, message 199, and the reaped child.
#include "dll/bl_dll.h"
#include "platform/bl_dll_strings.h"
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

struct Notices {
    std::vector<std::pair<std::string, std::string>> shown; // text, caption
    Notices()
    {
        dll::set_notice([this](std::string_view text, std::string_view caption) {
            shown.emplace_back(std::string(text), std::string(caption));
        });
    }
    ~Notices() { dll::set_notice(nullptr); }
};

// A directory with a program "recorder" that writes each of its arguments on a line of
// args.txt, and is the current directory while the test runs.
class Launching : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(::getcwd(m_old, sizeof m_old), nullptr);
        ASSERT_EQ(::chdir(m_dir.path().c_str()), 0);
        write_script("recorder", 0755);
    }
    // The old directory comes back before m_dir is destroyed, so the process is not left standing
    // in the temporary one.
    void TearDown() override { ASSERT_EQ(::chdir(m_old), 0); }

    void write_script(const std::string& name, int mode)
    {
        const std::string path = m_dir.path() + "/" + name;
        // The output goes to args.tmp and is then renamed, so args.txt appears only when complete
        // and recorded() may read it as soon as it exists. With no arguments the redirection still
        // creates the file, so an empty args.txt means the program ran.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << m_dir.path()
                            << "/args.tmp\"\nmv \"" << m_dir.path() << "/args.tmp\" \"" << m_dir.path() << "/args.txt\"\n";
        ::chmod(path.c_str(), mode);
    }

    // The lines the recorder wrote, once it has written them; nothing if it never ran.
    std::optional<std::vector<std::string>> recorded()
    {
        const std::string path = m_dir.path() + "/args.txt";
        // Polls up to 500 times, 10 ms apart, so a launch has about five seconds to leave its
        // file.
        for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(path);
        if (!in) return std::nullopt;
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    bool started_nothing()
    {
        // A started child would write a little later than the call returns, so absence is judged
        // only after a pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return !fs::exists(m_dir.path() + "/args.txt");
    }

    const std::string& dir() const { return m_dir.path(); }

private:
    TempDir m_dir;
    char m_old[4096]{};
};

TEST_F(Launching, ParametersReachTheProgramAsPlainArguments)
{
    // Only blanks and double quotes matter to the splitting: $(touch pwned) becomes the two
    // arguments "$(touch" and "pwned)", and the single quotes stay in 'q'.
    const char* parameters = "one \"two words\" 'q' a;b $(touch pwned) `id` > out";
    ASSERT_EQ(DODARUNRUN(1, "recorder", parameters, 0), 1);
    const auto args = recorded();
    ASSERT_TRUE(args);
    const std::vector<std::string> expected = {"one", "two words", "'q'", "a;b", "$(touch", "pwned)", "`id`", ">", "out"};
    EXPECT_EQ(*args, expected);
    // A shell would have created pwned by command substitution and out by redirection, both in the
    // current directory.
    EXPECT_FALSE(fs::exists(dir() + "/pwned"));
    EXPECT_FALSE(fs::exists(dir() + "/out"));
}

TEST_F(Launching, ParametersOf255CharactersStartTheProgramAnd256DoNot)
{
    Notices notices;
    // The refused length goes first: a successful run leaves args.txt behind, and
    // started_nothing() would then fail.
    EXPECT_EQ(DODARUNRUN(1, "recorder", std::string(256, 'p').c_str(), 0), 0);
    EXPECT_TRUE(started_nothing());
    EXPECT_TRUE(notices.shown.empty()); // too long: no message
    ASSERT_EQ(DODARUNRUN(1, "recorder", std::string(255, 'p').c_str(), 0), 1);
    const auto args = recorded();
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, std::vector<std::string>{std::string(255, 'p')});
}

TEST_F(Launching, AMissingProgramShowsMessage199CaptionedWithItsName)
{
    Notices notices;
    EXPECT_EQ(DODARUNRUN(1, "NOSUCHPROGRAM.EXE", "", 0), 0);
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].first, dll::msg::ExecutableNotFound);
    EXPECT_EQ(notices.shown[0].second, "NOSUCHPROGRAM.EXE");
    // Not found comes before the length check.
    EXPECT_EQ(DODARUNRUN(1, "NOSUCHPROGRAM.EXE", std::string(300, 'p').c_str(), 0), 0);
    EXPECT_EQ(notices.shown.size(), 2u);
}

TEST_F(Launching, FindsTheHostProgramWithoutItsExeEndingAndInAnyLetterCase)
{
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"recorder", true},     {"recorder.EXE", true}, {"RECORDER.EXE", true}, {"recorder.com", true},
        {"./recorder", true},   {"recorder.txt", false}, {"record", false},      {"", false},
    };
    for (const Case& c : cases) {
        const std::string found = dll::find_program(c.name);
        EXPECT_EQ(!found.empty(), c.found) << c.name << " -> " << found;
        if (c.found) {
            EXPECT_EQ(fs::path(found).filename(), "recorder") << c.name;
        }
    }
    ASSERT_EQ(DODARUNRUN(7, "recorder.EXE", "x", 0), 1);
    ASSERT_TRUE(recorded());
    const std::vector<dll::Launch> launches = dll::launches();
    ASSERT_FALSE(launches.empty());
    EXPECT_EQ(launches.back().show, 7); // kept for the desktop to apply to the new window
    EXPECT_EQ(fs::path(launches.back().program).filename(), "recorder");
}

// "tool.EXE" stands for the host program "tool": each directory of the search is asked for both
// names before the next, so that a "tool.EXE" planted in the current directory (searched last)
// never stands in for the tool on the PATH.
TEST_F(Launching, AnExeNameFindsThePathsProgramBeforeOnePlantedInTheCurrentDirectory)
{
    const std::string bin = dir() + "/bin";
    fs::create_directory(bin);
    write_script("bin/tool", 0755);
    write_script("tool.EXE", 0755);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    const std::string upper = dll::find_program("tool.EXE"), lower = dll::find_program("TOOL.exe");
    const std::string planted_only = dll::find_program("./tool.EXE");
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(upper, bin + "/tool");
    EXPECT_EQ(lower, bin + "/tool");
    // Named with its directory, the file is what the name says.
    EXPECT_EQ(fs::path(planted_only).filename(), "tool.EXE");
}

TEST_F(Launching, AFileTheUserMayNotExecuteIsNotAProgram)
{
    write_script("plain", 0644);
    EXPECT_EQ(dll::find_program("plain"), "");
}

TEST_F(Launching, ABatchFileRunsWithTheShell)
{
    // The file has neither an interpreter line nor an execute bit, so it has to be handed to a
    // shell. "$@" keeps the arguments apart, and "a b" arrives as two.
    const std::string bat = dir() + "/job.bat";
    std::ofstream(bat) << "printf '%s\\n' \"$@\" > \"" << dir() << "/args.tmp\"; mv \"" << dir() << "/args.tmp\" \""
                       << dir() << "/args.txt\"\n";
    ::chmod(bat.c_str(), 0644);
    ASSERT_EQ(DODARUNRUN(0, "JOB.BAT", "a b", 0), 1);
    const auto args = recorded();
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Launching, TheChildIsReapedWhenItEnds)
{
    ASSERT_EQ(DODARUNRUN(1, "recorder", "", 0), 1);
    ASSERT_TRUE(recorded());
    const int pid = dll::launches().back().pid;
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 500 && fs::exists(proc); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(proc)) << "a zombie is left";
}

TEST_F(Launching, IgniteBaylarkStartsNewLarkFromThePath)
{
    // A stand-in NewLark in a directory on PATH, found through the NEWLARK.EXE of the library.
    const std::string bin = dir() + "/bin";
    // The directory must exist first, since opening the script's output stream does not create it.
    // The script still records into args.txt of the top directory, whose full path is written into
    // it.
    fs::create_directory(bin);
    write_script("bin/newlark", 0755);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    // The result is kept and checked after PATH is restored, because a failing ASSERT returns at
    // once and would leave the changed PATH to later tests.
    const int started = IGNITEBAYLARK("MENU.BLM");
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(started, 1);
    const auto args = recorded();
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, std::vector<std::string>{"MENU.BLM"});
}

TEST(SplitParameters, BlanksSeparateAndDoubleQuotesGroup)
{
    struct Case {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"C:\\DIR\\FILE.TXT", {"C:\\DIR\\FILE.TXT"}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases) EXPECT_EQ(dll::split_parameters(c.text), c.args) << c.text;
}

} // namespace
