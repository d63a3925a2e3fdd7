// Copies that replace a file, run by a real bl-run and killed at random points: once the
// directory is listed, nothing of them is left and the target is whole, the old file or the
// new one.
#include "tests/dll/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

namespace {

using testing_support::ChildProcess;
using testing_support::TempDir;
namespace fs = std::filesystem;

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> hidden_copies(const fs::path& dir)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".bl-copy-", 0) == 0) found.push_back(e.path().filename().string());
    return found;
}

TEST(KilledCopy, LeavesNothingOnceTheDirectoryIsListed)
{
    TempDir top;
    const fs::path c = fs::path(top.path()) / "c";
    fs::create_directory(c);
    const std::string old_file(300000, 'o'), new_file(1 << 20, 'n');
    std::ofstream(c / "SRC.DAT", std::ios::binary) << new_file;
    std::ofstream(c / "DST.DAT", std::ios::binary) << old_file;
    // Copies the source over the target again and again (the jump line goes back to offset 0).
    const fs::path script = fs::path(top.path()) / "copy.bl";
    std::ofstream(script, std::ios::binary) << "filecopy('C:\\SRC.DAT', 'C:\\DST.DAT')\r\n\x9F" "0000\r\n";

    std::random_device seed_source;
    const unsigned seed = seed_source();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(1000, 30000);
    constexpr int Runs = 60;
    int caught = 0; // kills that left a hidden copy before the listing
    for (int run = 0; run < Runs; ++run) {
        {
            ChildProcess copier({BL_RUN, "--drive", "C=" + c.string(), script.string()});
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
            copier.stop(SIGKILL);
        }
        if (!hidden_copies(c).empty()) ++caught;
        ChildProcess lister({BL_RUN, "--drive", "C=" + c.string(), "--print-listing"});
        std::vector<std::string> listing;
        for (std::string line; !(line = lister.read_line()).empty();) listing.push_back(line);
        ASSERT_EQ(lister.wait(), 0);
        EXPECT_EQ(listing, (std::vector<std::string>{"ENTRY  DST.DAT      ", "ENTRY  SRC.DAT      "})) << "run " << run;
        EXPECT_EQ(hidden_copies(c), std::vector<std::string>{}) << "run " << run;
        const std::string target = slurp(c / "DST.DAT");
        EXPECT_TRUE(target == old_file || target == new_file) << "run " << run << ": a target of " << target.size() << " bytes";
    }
    std::cout << caught << " of " << Runs << " kills left a hidden copy until the listing\n";
}

} // namespace
