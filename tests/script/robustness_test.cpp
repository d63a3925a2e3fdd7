// Any bytes as a command line or a script run to a numbered error or to the end, never crash
// and never hang.
#include "support/bounded_run.h"
#include "support/interpreter_fixture.h"

#include "script/messages.h"

#include <random>

using namespace std::chrono_literals;

namespace {

// Bytes the language gives meaning to, mixed with anything else.
std::string random_block(std::mt19937& rng, std::size_t length)
{
    static const std::string alphabet = "abcxyz019 \t\r\n%;:'\"`()+-*/<>=!~&|^,@\x9f\x1a\x80\xff\0"
                                        "strlen strcat min( drop( isdefined( execute beep exit debug(1) error(0) ";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> any(0, 255);
    std::string b;
    for (std::size_t i = 0; i < length; ++i)
        b.push_back(i % 7 == 3 ? static_cast<char>(any(rng)) : alphabet[static_cast<std::size_t>(pick(rng))]);
    return b;
}

} // namespace

TEST(Robustness, RandomBlocksEndInANumberedErrorOrRun)
{
    std::mt19937 rng(1234);
    testing_support::InterpreterFixture f;
    for (int i = 0; i < 3000; ++i) {
        const std::string block = random_block(rng, 1 + i % 600);
        testing_support::run_bounded(f.in, block, 500ms);
        const int last = std::stoi(f.var("LastError"));
        EXPECT_TRUE(last == 0 || msg::exists(last) || last == 192) << "LastError " << last;
    }
}

TEST(Robustness, LongLinesNulsAndEightBitCharacters)
{
    testing_support::InterpreterFixture f;
    std::string huge = "x = '" + std::string(10000, 'a') + "'\r\n";
    EXPECT_FALSE(testing_support::run_bounded(f.in, huge, 1s)) << "cut at 256 characters, the rest is a bad line";
    std::string nul("a = 1\0garbage\r\nb = 2\r\n", 22);
    EXPECT_TRUE(testing_support::run_bounded(f.in, nul, 1s));
    EXPECT_EQ(f.var("a"), "1");
    EXPECT_EQ(f.var("b"), "2");
    EXPECT_FALSE(testing_support::run_bounded(f.in, "\xe9t\xe9 = 1\r\n", 1s));
    EXPECT_EQ(f.var("LastError"), "3054");
    EXPECT_TRUE(testing_support::run_bounded(f.in, "s = '\xe9t\xe9'\r\n", 1s));
    EXPECT_EQ(f.var("s"), "\xe9t\xe9");
    std::string no_cr(5000, 'q');
    EXPECT_FALSE(testing_support::run_bounded(f.in, no_cr, 1s));
}

TEST(Robustness, TenThousandVariables)
{
    testing_support::InterpreterFixture f;
    std::string block;
    for (int i = 0; i < 10000; ++i) block += "v" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    block += "sum = v0 + v9999 + v5000\r\n";
    EXPECT_TRUE(testing_support::run_bounded(f.in, block, 10s));
    EXPECT_EQ(f.var("sum"), "14999");
    EXPECT_EQ(f.in.vars.size(), 10002u);
    EXPECT_EQ(f.in.vars.begin()->name, "LastError");
    EXPECT_EQ(std::prev(f.in.vars.end())->name, "sum");
}

TEST(Robustness, AJumpLoopEndsAtTheCancelRequest)
{
    testing_support::InterpreterFixture f;
    EXPECT_FALSE(testing_support::run_bounded(f.in, "exclusive(1)\r\nn = 1\r\n\x9f" "0000\r\n", 100ms));
    EXPECT_EQ(f.var("LastError"), "192");
}

// A line budget stops a loop after a known amount of work, also in exclusive mode, and it
// counts again from 0 in every run.
TEST(Robustness, AJumpLoopStopsAfterTheGivenNumberOfLines)
{
    testing_support::InterpreterFixture f;
    f.in.test.cancel_after_lines = 10;
    // Lines 1 and 2 set up; then each round runs "n = n + 1" and the jump back to it.
    const std::string block = "exclusive(1)\r\nn = 0\r\nn = n + 1\r\n\x9f" "0015\r\n";
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(testing_support::run_bounded(f.in, block, 10s));
        EXPECT_EQ(f.var("n"), "4") << "run " << run;
        EXPECT_EQ(f.var("LastError"), "192");
    }
}
