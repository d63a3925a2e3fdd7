// The programs' command line in the GNU forms: values joined by "=" or given apart, "--"
// ending the options, operands in their place among the options, BL-BLNK's negative minutes,
// and the exits of --help, --version and unusable options.
#include "host/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs host::read_command_line on made-up argument lists and checks what it hands on. Its callback
// turns each option or operand into an "id=value" string, so one comparison of string lists covers
// ids, values and order together; operands arrive with id 0. Argument lists that end the process
// are run inside EXPECT_EXIT, whose child process takes the exit, and are judged by status and
// standard error.
enum Id { Drive = 1, Print, Wait };
// "print" is both a whole name and the start of "print-menu", so --print has to win as an exact
// match while --pr fits two names and is refused.
constexpr host::ProgramOption Options[] = {
    {"drive", host::Takes::Value, Drive},
    {"print", host::Takes::Nothing, Print},
    {"print-menu", host::Takes::Nothing, Wait},
};
constexpr host::ProgramText Program{"prog", "Usage: prog [OPTIONS]\n"};

// What the reader was handed, one "id=value" per option or operand (operands as "0=...").
std::vector<std::string> read(std::vector<std::string> args,
                              host::NegativeNumbers negative = host::NegativeNumbers::AreOptions)
{
    // The program's name takes the place of argv[0]. It goes in before any pointer is taken,
    // because inserting moves the strings.
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // A null pointer ends argv as it does for main; the count passed below leaves it out.
    argv.push_back(nullptr);
    std::vector<std::string> got;
    host::read_command_line(static_cast<int>(args.size()), argv.data(), Program, Options,
                            [&](int id, std::string_view value) { got.push_back(std::to_string(id) + "=" + std::string(value)); },
                            negative);
    return got;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    host::NegativeNumbers negative;
    std::vector<std::string> expected;
};

TEST(ProgramOptions, ReadsTheGnuForms)
{
    using N = host::NegativeNumbers;
    // The drive value holds a "=" of its own: "--drive=C=/x" has to be split at the first one,
    // leaving "C=/x".
    const Case cases[] = {
        {"1.1 value apart", {"--drive", "C=/x"}, N::AreOptions, {"1=C=/x"}},
        {"1.2 value joined by =", {"--drive=C=/x"}, N::AreOptions, {"1=C=/x"}},
        {"1.3 a prefix of one name", {"--dri=C=/x"}, N::AreOptions, {"1=C=/x"}},
        {"1.4 an exact name beside a longer one", {"--print"}, N::AreOptions, {"2="}},
        {"2.1 operands in their place", {"a", "--print", "b", "c"}, N::AreOptions, {"0=a", "2=", "0=b", "0=c"}},
        {"2.2 -- ends the options", {"--print", "--", "--drive", "-x"}, N::AreOptions, {"2=", "0=--drive", "0=-x"}},
        {"2.3 a lone - is an operand", {"-"}, N::AreOptions, {"0=-"}},
        {"3.1 negative minutes", {"-5"}, N::AreOperands, {"0=-5"}},
        {"3.2 among other operands", {"1", "-23", "x"}, N::AreOperands, {"0=1", "0=-23", "0=x"}},
        {"3.3 after --", {"--", "-5"}, N::AreOperands, {"0=-5"}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.args, c.negative), c.expected) << c.name;
}

TEST(ProgramOptions, HelpAndVersionAnswerAndEnd)
{
    EXPECT_EXIT(read({"--help"}), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(read({"-h"}), testing::ExitedWithCode(0), "");
    // The unknown option after --version is never reached, or the status would be 2.
    EXPECT_EXIT(read({"a", "--version", "--bogus"}), testing::ExitedWithCode(0), "");
    EXPECT_EQ(host::version_line("bl-run").rfind("bl-run (Baylark) ", 0), 0u);
}

TEST(ProgramOptions, UnusableOptionsEndWithStatus2AndOneLine)
{
    // The pattern runs from ^ to $, so anything more on standard error than this one line fails
    // the test.
    EXPECT_EXIT(read({"--bogus"}), testing::ExitedWithCode(2), "^prog: unknown option --bogus\n$");
    EXPECT_EXIT(read({"--pr"}), testing::ExitedWithCode(2), "^prog: unknown option --pr\n$"); // two names begin so
    EXPECT_EXIT(read({"--drive"}), testing::ExitedWithCode(2), "^prog: --drive needs a value\n$");
    EXPECT_EXIT(read({"--print=C:"}), testing::ExitedWithCode(2), "^prog: --print takes no value\n$");
    EXPECT_EXIT(read({"-x"}), testing::ExitedWithCode(2), "^prog: unknown option -x\n$");
    // Without the negative-number rule, -5 is an option like any other.
    EXPECT_EXIT(read({"-5"}), testing::ExitedWithCode(2), "^prog: unknown option -5\n$");
}

} // namespace
