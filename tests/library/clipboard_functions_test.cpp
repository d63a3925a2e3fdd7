// "clipget", "clipput" and "clipappend" over the in-memory clipboard: the 64000 limit, other
// data, an empty clipboard, one held elsewhere, and the clipboard closed after every call.
#include "tests/support/interpreter_fixture.h"

#include <gtest/gtest.h>

namespace {

// Drives the clipboard functions through the interpreter and checks both the reported code and
// what is left in the in-memory clipboard. Tests seed or inspect mem.clipboard directly, send
// script lines through attempt, and read results back with var, so codes and integers are compared
// as text. Since attempt checks after each line that the clipboard is closed, the failing paths
// are held to that rule too.
struct Clip : ::testing::Test, testing_support::InterpreterFixture {
    // Runs one line that may fail; returns LastError's text.
    std::string attempt(const std::string& line)
    {
        run("@off\n" + line);
        EXPECT_FALSE(mem.clipboard.is_open()) << line;
        return var("LastError");
    }
};

TEST_F(Clip, PutThenAppendThenGet)
{
    EXPECT_EQ(attempt("r = clipput(\"Hello\")"), "0");
    EXPECT_EQ(var("r"), "0");
    EXPECT_EQ(attempt("r = clipappend(\", world\")"), "0");
    EXPECT_EQ(attempt("t = clipget()"), "0");
    EXPECT_EQ(var("t"), "Hello, world");
}

TEST_F(Clip, AppendingUpTo64000CharactersSucceedsOneMoreFails)
{
    mem.clipboard.set_text(std::string(63990, 'a'));
    EXPECT_EQ(attempt("r = clipappend(strfill(\"b\", 10))"), "0");
    EXPECT_EQ(mem.clipboard.text().size(), 64000u);
    // One character past the limit (64000 + 1) fails as a whole: the next check finds the old text
    // unchanged, not cut or emptied.
    EXPECT_EQ(attempt("r = clipappend(\"c\")"), "3036");
    EXPECT_EQ(mem.clipboard.text(), std::string(63990, 'a') + std::string(10, 'b'));
}

TEST_F(Clip, PuttingTooMuchLeavesAnEmptyText)
{
    mem.clipboard.set_text("old");
    script::set_variable(in, "big", std::string(64001, 'x'), 0, script::vflag::String);
    // Unlike a refused append, a refused put has already dropped "old" and leaves a text entry of
    // length zero, so has_text still holds.
    EXPECT_EQ(attempt("r = clipput(big)"), "3036");
    EXPECT_TRUE(mem.clipboard.has_text());
    EXPECT_EQ(mem.clipboard.text(), "");
}

TEST_F(Clip, OtherDataIsNotText)
{
    mem.clipboard.put_other_data();
    EXPECT_EQ(attempt("r = clipappend(\"x\")"), "3035");
    EXPECT_TRUE(mem.clipboard.has_other_data()); // the picture stays
    EXPECT_EQ(attempt("t = clipget()"), "3035");
    // Put replaces data of another kind, where append and get refuse it.
    EXPECT_EQ(attempt("r = clipput(\"x\")"), "0");
    EXPECT_FALSE(mem.clipboard.has_other_data());
    EXPECT_EQ(mem.clipboard.text(), "x");
}

TEST_F(Clip, AnEmptyClipboardGivesTheInteger0AndAppendPuts)
{
    EXPECT_EQ(attempt("t = clipget()"), "0");
    EXPECT_EQ(var("t"), "0");
    EXPECT_EQ(attempt("n = t + 5"), "0"); // an integer, not a string
    EXPECT_EQ(var("n"), "5");
    EXPECT_EQ(attempt("r = clipappend(\"first\")"), "0");
    EXPECT_EQ(mem.clipboard.text(), "first");
}

TEST_F(Clip, AClipboardHeldElsewhereCannotBeOpened)
{
    mem.clipboard.set_text("theirs");
    mem.clipboard.set_held_elsewhere(true);
    // All three functions report a failed open with the same code and must not touch the other
    // holder's text.
    for (const char* line : {"t = clipget()", "r = clipput(\"x\")", "r = clipappend(\"x\")"})
        EXPECT_EQ(attempt(line), "3034") << line;
    mem.clipboard.set_held_elsewhere(false);
    EXPECT_EQ(mem.clipboard.text(), "theirs");
}

} // namespace
