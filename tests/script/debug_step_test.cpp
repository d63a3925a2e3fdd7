/*
 * Checks single-stepping: once a script switches debug on, a dialog appears before each following
 * line with the previous statement, its value, any suppressed error and the line about to run. The
 * queued answers decide whether the run goes on stepping, goes on without dialogs or ends. The
 * texts of the dialog are also built directly through show_var and debug_view, without a run.
 */
#include "support/interpreter_fixture.h"

#include "script/debug_step.h"

using namespace script;
using platform::Answer;

TEST(DebugStep, ShowsThePreviousLineItsValueAndTheNextLine)
{
    testing_support::InterpreterFixture f;
    // The debug line itself gets no dialog, so the two lines after it give two. No answer is
    // queued, and the run still continues.
    EXPECT_TRUE(f.run("debug(@on)\nx = 'abc'\ny = 2"));
    ASSERT_EQ(f.shown().size(), 2u);
    const auto& first = f.shown()[0].debug;
    EXPECT_EQ(first.last_statement, "*** Debug Initialized ***");
    EXPECT_EQ(first.value_line, "VALUE=> 0");
    EXPECT_EQ(first.error_line, "");
    EXPECT_EQ(first.next_statement, "x = 'abc'");
    const auto& second = f.shown()[1].debug;
    EXPECT_EQ(second.last_statement, "x = 'abc'");
    EXPECT_EQ(second.value_line, "VALUE=> \"abc\"");
    EXPECT_EQ(second.next_statement, "y = 2");
    EXPECT_EQ(f.var("y"), "2");
}

TEST(DebugStep, SuppressedErrorsAreShownWithABeep)
{
    testing_support::InterpreterFixture f;
    f.mem.dialogs.add_answer({Answer::Kind::Ok}); // the warning box of the usage error
    // The error happens before stepping starts, so the first debug dialog neither reports it nor
    // beeps.
    EXPECT_TRUE(f.run("error(@off)\nstrcat(1 2)\ndebug(1)\nz = 1"));
    ASSERT_EQ(f.shown().size(), 2u);
    EXPECT_EQ(f.shown()[1].debug.error_line, "");
    EXPECT_EQ(f.mem.dialogs.beeps(), 0);

    testing_support::InterpreterFixture g;
    g.mem.dialogs.add_answer({Answer::Kind::Ok});
    // Here strcat fails while stepping is on, so the dialog before the next line carries its code.
    EXPECT_TRUE(g.run("error(@off)\ndebug(1)\nstrcat(1 2)\nz = 1"));
    ASSERT_EQ(g.shown().size(), 3u); // debug, warning box, debug
    EXPECT_EQ(g.shown()[2].debug.error_line, "ERROR SUPRESSED =>2058");
    EXPECT_EQ(g.mem.dialogs.beeps(), 1);
}

TEST(DebugStep, RunStopsSteppingAndCancelEndsTheRun)
{
    testing_support::InterpreterFixture f;
    f.mem.dialogs.add_answer({Answer::Kind::Run});
    EXPECT_TRUE(f.run("debug(1)\na = 1\nb = 2\nc = 3"));
    EXPECT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.var("c"), "3");

    testing_support::InterpreterFixture g;
    // Next lets a = 1 run; Cancel answers the dialog shown before b = 2, so b is never assigned.
    g.mem.dialogs.add_answer({Answer::Kind::Next});
    g.mem.dialogs.add_answer({Answer::Kind::Cancel});
    EXPECT_FALSE(g.run("debug(1)\na = 1\nb = 2"));
    EXPECT_EQ(g.var("a"), "1");
    EXPECT_EQ(g.var("b"), "<undefined>");
    EXPECT_EQ(g.shown().size(), 2u) << "no message after Cancel";
    EXPECT_TRUE(g.mem.input.enabled());
}

TEST(DebugStep, ShowVarAndJumpLinesInTheTexts)
{
    testing_support::InterpreterFixture f;
    set_variable(f.in, "who", "me", 0, vflag::String);
    EXPECT_EQ(show_var(f.in, "who"), "who = \"me\"");
    // show_var takes the name in front of the equals sign and ignores the rest, which is why its
    // own output can be fed back in.
    EXPECT_EQ(show_var(f.in, show_var(f.in, "who")), "who = \"me\"") << "pressing again shows the same";
    EXPECT_EQ(show_var(f.in, "nobody"), "nobody = ??? Unknown Variable");
    EXPECT_EQ(show_var(f.in, "who=x"), "who = \"me\"");

    // The literal is split after \x9f because a hex escape would otherwise take in the digits that
    // follow. The marker and its four digits are shown together as <JMP>.
    platform::DebugView v = debug_view(f.in, "x \x9f" "0012 y");
    EXPECT_EQ(v.next_statement, "x <JMP> y");
    EXPECT_EQ(v.show_var("who"), "who = \"me\"");
}

TEST(DebugStep, TheDialogWaitsWithInputOn)
{
    testing_support::InterpreterFixture f;
    bool input_during = false;
    f.mem.dialogs.on_shown([&](const platform::ShownDialog& s) {
        if (s.kind == platform::ShownDialog::Kind::Debug) input_during = f.mem.input.enabled();
    });
    // Input has to be off before the first dialog opens, or the callback could not tell that the
    // dialog switched it on.
    EXPECT_TRUE(f.run("ignoreinput(1)\ndebug(1)\nx = 1"));
    EXPECT_TRUE(input_during);
    EXPECT_FALSE(f.mem.input.enabled()) << "Next restores the state the script chose";
}
