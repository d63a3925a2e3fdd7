// The headless runner on the real host: programs and documents started through the real
// profile file's associations, the boxes 540 and 199, and messages to a runner's window.
#include "dll/bl_dll.h"
#include "tests/dll/child_process.h"
#include "tests/support/crlf.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;
namespace fs = std::filesystem;

// A directory holding a profile, a program "recorder" (writes its arguments to args.txt)
// and the script to run; the runner runs in it.
class Runner : public ::testing::Test {
protected:
    Runner()
    {
        const std::string rec = path("recorder");
        std::ofstream(rec) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << path("args.tmp") << "\"\nmv \"" << path("args.tmp")
                           << "\" \"" << path("args.txt") << "\"\n";
        ::chmod(rec.c_str(), 0755);
        std::ofstream(path("win.ini")) << "[Extensions]\r\ntxt=recorder -v ^.txt\r\nwri=write\r\ndat=viewer.dll ^\r\n";
    }
    std::string path(const std::string& name) const { return m_dir.path() + "/" + name; }

    // Runs the lines (CR LF added) and returns the runner's output lines; its standard error
    // goes to error_file when one is given.
    std::vector<std::string> run_script(const std::string& lines, const std::vector<std::string>& extra = {},
                                        const std::string& error_file = {})
    {
        std::ofstream(path("script.bl"), std::ios::binary) << testing_support::crlf(lines) << "\r\n";
        // The runner's one drive is the test directory, so its current directory holds "recorder".
        std::vector<std::string> argv = {BL_RUN, "--win-ini", path("win.ini"), "--drive", "C=" + m_dir.path()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(path("script.bl"));
        ChildProcess runner(argv, m_dir.path(), error_file);
        std::vector<std::string> out;
        for (std::string line; !(line = runner.read_line()).empty();) out.push_back(line);
        EXPECT_EQ(runner.wait(), 0);
        return out;
    }

    std::vector<std::string> recorded()
    {
        for (int i = 0; i < 500 && !fs::exists(path("args.txt")); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(path("args.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    TempDir m_dir;
};

TEST_F(Runner, RunStartsTheProgramWithItsParameters)
{
    EXPECT_EQ(run_script("q = num2char(34)\np = strcat(\"one \", q, \"two three\", q, \";x\")\nr = run(\"recorder\", p)"),
              std::vector<std::string>{});
    EXPECT_EQ(recorded(), (std::vector<std::string>{"one", "two three;x"}));
}

// "^" names the document's real host file, whatever letter case the association writes.
TEST_F(Runner, ADocumentOpensThroughItsAssociationInTheProfile)
{
    std::ofstream(path("NOTES.TXT")) << "notes";
    EXPECT_EQ(run_script("r = run(\"NOTES.TXT\", \"ignored\")"), std::vector<std::string>{});
    EXPECT_EQ(recorded(), (std::vector<std::string>{"-v", path("NOTES.TXT")}));
}

// Parameter words that are paths on a drive reach the program as host paths (existing or not);
// every other word is passed unchanged.
TEST_F(Runner, DrivePathsInParametersBecomeHostPaths)
{
    fs::create_directory(path("Sub"));
    std::ofstream(path("Sub/a.txt")) << "a";
    EXPECT_EQ(run_script("r = run(\"recorder\", \"C:\\SUB\\A.TXT C:new.txt Q:x plain C: c:/sub\")"),
              std::vector<std::string>{});
    EXPECT_EQ(recorded(), (std::vector<std::string>{path("Sub/a.txt"), path("new.txt"), "Q:x", "plain", m_dir.path(),
                                                    path("Sub")}));
}

// A program name beginning with "/" is a host absolute path, not a path on the current drive.
TEST_F(Runner, AnAbsoluteProgramNameIsAHostPath)
{
    const std::string decoy_dir = m_dir.path() + m_dir.path();
    fs::create_directories(decoy_dir);
    std::ofstream(decoy_dir + "/recorder") << "#!/bin/sh\necho decoy > \"" << path("args.txt") << "\"\n";
    ::chmod((decoy_dir + "/recorder").c_str(), 0755);
    EXPECT_EQ(run_script("r = run(\"" + path("recorder") + "\", \"real\")"), std::vector<std::string>{});
    EXPECT_EQ(recorded(), (std::vector<std::string>{"real"}));
}

// A bare name is searched in the program's own directory and PATH before the current directory,
// and the program starts in the current drive's directory.
TEST_F(Runner, PathComesBeforeTheCurrentDirectoryAndProgramsStartThere)
{
    fs::create_directory(path("bin"));
    std::ofstream(path("bin/recorder")) << "#!/bin/sh\nprintf 'path %s\\n' \"$(pwd -P)\" > \"" << path("args.txt") << "\"\n";
    ::chmod(path("bin/recorder").c_str(), 0755);
    fs::create_directory(path("work"));
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (path("bin") + ":" + old_path).c_str(), 1);
    const auto out = run_script("dirchange(\"work\")\nr = run(\"recorder\", \"\")");
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(out, std::vector<std::string>{});
    EXPECT_EQ(recorded(), (std::vector<std::string>{"path " + fs::canonical(path("work")).string()}));
}

TEST_F(Runner, WithoutAUsableAssociationTheBoxSaysSo)
{
    EXPECT_EQ(run_script("r = run(\"letter.wri\", \"\")\nr = run(\"data.dat\", \"\")\nr = run(\"photo.png\", \"\")\n"
                         "r = run(\"ghost\", \"\")"),
              (std::vector<std::string>{
                  "BOX NewLark | Cannot run selected file: letter.wri | OK -> OK",
                  "BOX NewLark | Cannot run selected file: viewer.dll | OK -> OK",
                  "BOX NewLark | Cannot run selected file: photo.png | OK -> OK",
                  "BOX ghost.EXE | Executable not found in Path or current directory | OK -> OK",
              }));
}

TEST_F(Runner, IniwriteToAReadOnlyProfileGives0AndNoError)
{
    ::chmod(path("win.ini").c_str(), 0444);
    EXPECT_EQ(run_script("r = iniwrite(\"NewLark\", \"Greeting\", \"hi\")\ne = LastError", {"--dump", "r,e"}),
              (std::vector<std::string>{"r=0", "e=0"}));
    std::ifstream in(path("win.ini"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).find("Greeting"), std::string::npos);
}

// Another program holds the profile's lock past the wait (a NewLark stopped in the middle of a
// write): "iniwrite" gives 0 as always and the profile stays as it was, but the runner says on
// its standard error which profile was not written and why, rather than nothing.
TEST_F(Runner, IniwriteWhileAnotherProgramHoldsTheProfileLockSaysWhy)
{
    ChildProcess holder({BL_DLL_PEER, "holdlock", path("win.ini.lock")});
    ASSERT_EQ(holder.read_line(), "LOCKED");
    std::ifstream in(path("win.ini"));
    const std::string before(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(run_script("r = iniwrite(\"NewLark\", \"Greeting\", \"hi\")\ne = LastError", {"--dump", "r,e"}, path("errors")),
              (std::vector<std::string>{"r=0", "e=0"}));
    std::ifstream errors(path("errors"));
    std::vector<std::string> said;
    for (std::string line; std::getline(errors, line);) said.push_back(line);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "bl-run: the profile " + path("win.ini") + " was not written: another program has held its lock " +
                           path("win.ini.lock") + " for more than 5 seconds");
    std::ifstream after(path("win.ini"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
}

TEST_F(Runner, CommandsFromAnotherProgramReachTheRunnersWindow)
{
    const std::string there = path("there");
    fs::create_directory(there);
    ChildProcess peer({BL_RUN, "--drive", "Z=/", "--window", "Peanuts24", "--serve", "30"}, m_dir.path());
    const std::string hello = peer.read_line();
    ASSERT_EQ(hello.rfind("WINDOW Peanuts24 ", 0), 0u) << hello;
    const std::uint32_t window = FINDBAYLARKWINDOW(0);
    ASSERT_NE(window, 0u);

    // A directory handed over (as the tree viewer does) becomes the runner's directory.
    std::string dir = "Z:" + there;
    std::replace(dir.begin(), dir.end(), '/', '\\');
    DIRDLLCOPY(dir.data(), 0, 0);
    ASSERT_EQ(dll::send_message(window, dll::WmSyscommand, 905, 1).status, dll::SendStatus::Answered);
    EXPECT_EQ(peer.read_line(), "MESSAGE 274 905 1");
    char stale[] = "C:\\STALE";
    DIRDLLCOPY(stale, 0, 0);
    ASSERT_EQ(dll::send_message(window, dll::WmSyscommand, 905, 0).status, dll::SendStatus::Answered);
    EXPECT_EQ(peer.read_line(), "MESSAGE 274 905 0");
    char buf[257];
    DIRDLLCOPY(buf, 1, sizeof buf);
    EXPECT_EQ(std::string(buf), dir);

    EXPECT_TRUE(dll::post_message(window, dll::WmSyscommand, dll::ScClose, 0));
    EXPECT_EQ(peer.read_line(), "MESSAGE 274 61536 0");
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_EQ(FINDBAYLARKWINDOW(0), 0u); // it left the registry on its way out
}

TEST_F(Runner, SystemCommand902CancelsTheRunningCommand)
{
    std::ofstream(path("long.bl"), std::ios::binary)
        << "before = 1\r\nr = run(\"recorder\", \"started\")\r\nr = delay(15)\r\nafter = 1\r\n";
    ChildProcess runner({BL_RUN, "--drive", "C=" + m_dir.path(), "--window", "Peanuts24", "--wait", "--dump",
                         "before,after", path("long.bl")},
                        m_dir.path());
    ASSERT_EQ(runner.read_line().rfind("WINDOW Peanuts24 ", 0), 0u);
    const std::uint32_t window = FINDBAYLARKWINDOW(0);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(recorded(), std::vector<std::string>{"started"}); // the run has begun
    ASSERT_EQ(dll::send_message(window, dll::WmSyscommand, 902, 0).status, dll::SendStatus::Answered);
    std::string line = runner.read_line();
    while (line.rfind("DISPLAY", 0) == 0) line = runner.read_line(); // the hidden box of "delay"
    EXPECT_EQ(line, "MESSAGE 274 902 0");
    std::vector<std::string> rest;
    for (std::string line; !(line = runner.read_line(20000)).empty();) rest.push_back(line);
    EXPECT_EQ(runner.wait(), 0);
    ASSERT_GE(rest.size(), 2u);
    EXPECT_EQ(rest[rest.size() - 2], "before=1");
    EXPECT_EQ(rest.back(), "after=<undefined>"); // the run stopped before its next line
}

TEST_F(Runner, SystemCommand902ReachesALoopBetweenItsLines)
{
    // The loop calls nothing that waits: the message is seen between lines only, where the
    // runner asks for it once its watching thread saw it arrive.
    std::string script = "before = 1\r\nn = 0\r\nr = run(\"recorder\", \"started\")\r\n";
    script += ";" + std::string(0x40 - script.size() - 3, '-') + "\r\n";
    ASSERT_EQ(script.size(), 0x40u);
    script += ":loop n = n + 1\r\n\x9f" "0040\r\nafter = 1\r\n";
    std::ofstream(path("loop.bl"), std::ios::binary) << script;
    ChildProcess runner({BL_RUN, "--drive", "C=" + m_dir.path(), "--window", "Peanuts24", "--timeout", "60", "--dump",
                         "before,after", path("loop.bl")},
                        m_dir.path());
    ASSERT_EQ(runner.read_line().rfind("WINDOW Peanuts24 ", 0), 0u);
    const std::uint32_t window = FINDBAYLARKWINDOW(0);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(recorded(), std::vector<std::string>{"started"}); // the loop has begun
    ASSERT_EQ(dll::send_message(window, dll::WmSyscommand, 902, 0).status, dll::SendStatus::Answered);
    std::vector<std::string> rest;
    for (std::string line; !(line = runner.read_line(20000)).empty();) rest.push_back(line);
    EXPECT_EQ(runner.wait(), 0);
    ASSERT_GE(rest.size(), 3u);
    EXPECT_EQ(rest[0], "MESSAGE 274 902 0");
    EXPECT_EQ(rest[rest.size() - 2], "before=1");
    EXPECT_EQ(rest.back(), "after=<undefined>");
}

} // namespace
