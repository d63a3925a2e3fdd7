// "iniread" and "iniwrite" over the in-memory profile.
#include "tests/support/interpreter_fixture.h"

#include <gtest/gtest.h>

namespace {

// Scripts run against an in-memory profile, and the script variables they set are read back with
// var. Entries come from iniwrite or are put straight into mem.profile, so reading can be checked
// apart from writing.
struct Ini : ::testing::Test, testing_support::InterpreterFixture {};

TEST_F(Ini, ReadGivesTheValueOrTheDefaultIgnoringLetterCase)
{
    ASSERT_TRUE(run("r = iniwrite(\"NewLark\", \"Greeting\", \"Hello there\")"));
    EXPECT_EQ(var("r"), "0");
    ASSERT_TRUE(run("a = iniread(\"newlark\", \"GREETING\", \"none\")\nb = iniread(\"NewLark\", \"Missing\", \"none\")"));
    EXPECT_EQ(var("a"), "Hello there");
    EXPECT_EQ(var("b"), "none");
}

TEST_F(Ini, ValuesReadAreCutAt256Characters)
{
    mem.profile.write_string("S", "long", std::string(300, 'v'));
    ASSERT_TRUE(run("a = iniread(\"S\", \"long\", \"\")\nb = iniread(\"S\", \"none\", strfill(\"d\", 300))"));
    EXPECT_EQ(var("a"), std::string(256, 'v'));
    EXPECT_EQ(var("b"), std::string(256, 'd'));
}

TEST_F(Ini, WritingAReadOnlyProfileGives0AndNoError)
{
    mem.profile.set_read_only(true);
    // iniwrite gives 0 after a successful write too, so the read falling back to its default is
    // what shows that nothing was stored.
    ASSERT_TRUE(run("r = iniwrite(\"S\", \"k\", \"v\")\nv = iniread(\"S\", \"k\", \"absent\")"));
    EXPECT_EQ(var("r"), "0");
    EXPECT_EQ(var("LastError"), "0");
    EXPECT_EQ(var("v"), "absent");
}

} // namespace
