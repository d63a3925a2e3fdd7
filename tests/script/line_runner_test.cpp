/*
 * Runs whole blocks of script text and checks how they are cut into lines, how variables are
 * substituted, and how statement words, jumps, errors and waiting messages steer the run. block_of
 * joins lines into a block, and run_block starts a menu command and then runs the block, returning
 * false when the run was stopped early. Blocks run on the same fixture share its variables and
 * shown dialogs, so some tests clear the dialogs in between. Answers have to be queued before the
 * block that needs them.
 */
#include "support/interpreter_fixture.h"

#include "script/substitution.h"
#include "script/messages.h"

using namespace script;
using platform::ShownDialog;

namespace {

// Puts the line end after every line, the last one included.
std::string block_of(std::initializer_list<std::string_view> lines, std::string_view end = "\r\n")
{
    std::string b;
    for (std::string_view l : lines) {
        b += l;
        b += end;
    }
    return b;
}

bool run_block(testing_support::InterpreterFixture& f, const std::string& block)
{
    // Puts the run flags back to their starting values, so an error or exclusive switch from an
    // earlier block does not affect this one. Variables are kept.
    begin_menu_command(f.in);
    return run_lines(f.in, block);
}

} // namespace

TEST(LineRunner, ReadsLinesByCarriageReturnAndSkipsLineFeeds)
{
    testing_support::InterpreterFixture f;
    // Covers three line ends: CR with LF, CR alone, and the character 0x1A.
    EXPECT_TRUE(run_block(f, "a = 1\r\nb = 2\rc = 3\x1a d = 4"));
    EXPECT_EQ(f.var("a"), "1");
    EXPECT_EQ(f.var("b"), "2");
    EXPECT_EQ(f.var("c"), "3");
    EXPECT_EQ(f.var("d"), "4") << "the last line needs no CR; leading blanks are skipped";

    // The line feeds are dropped, so the runner sees the single line x = 7.
    EXPECT_TRUE(run_block(f, "x\n = \n7"));
    EXPECT_EQ(f.var("x"), "7") << "a line feed alone does not end a line";
}

TEST(LineRunner, SplitsALongLineAt256Characters)
{
    testing_support::InterpreterFixture f;
    // 256 characters: the assignment of a 245-character string; then the remaining 44.
    std::string first = "s = '" + std::string(250, 'x') + "'";
    ASSERT_EQ(first.size(), 256u);
    std::string rest = "t = '" + std::string(38, 'y') + "'";
    ASSERT_EQ(rest.size(), 44u);
    // No line end stands between the two assignments; only the cut after 256 characters separates
    // them. A cut one character earlier or later would spoil both statements.
    EXPECT_TRUE(run_block(f, first + rest + "\r\n"));
    EXPECT_EQ(f.var("s").size(), 250u);
    EXPECT_EQ(f.var("t"), std::string(38, 'y'));
}

TEST(LineRunner, SkipsBlankCommentAndColonLines)
{
    testing_support::InterpreterFixture f;
    // The comment's lone percent sign does no harm because comment lines are skipped before
    // substitution. Text after a label is still run, so :here beep gives the one beep, while a
    // label followed by nothing or by a comment does nothing.
    EXPECT_TRUE(run_block(f, block_of({"", "   ", "; a comment with 50% in it", ":here beep", ":there", ":there ; note", "n = 1"})));
    EXPECT_EQ(f.mem.dialogs.beeps(), 1);
    EXPECT_TRUE(f.shown().empty());
    EXPECT_EQ(f.var("n"), "1");
}

TEST(LineRunner, StatementWords)
{
    testing_support::InterpreterFixture f;
    // The rest of the line after beep or yield is ignored, even an open parenthesis that would be
    // an error in an expression.
    EXPECT_TRUE(run_block(f, block_of({"beep anything ( at all", "yield whatever", "n = 1"})));
    EXPECT_EQ(f.mem.dialogs.beeps(), 1);
    EXPECT_EQ(f.var("n"), "1");

    EXPECT_FALSE(run_block(f, block_of({"exit now please", "n = 2"})));
    EXPECT_EQ(f.var("n"), "1");
    EXPECT_TRUE(f.shown().empty()) << "exit ends the run quietly";

    EXPECT_FALSE(run_block(f, block_of({"boop"})));
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].caption, "Illegal Syntax");
    EXPECT_EQ(f.var("LastError"), "3061");

    f.mem.dialogs.clear();
    EXPECT_FALSE(run_block(f, block_of({"'' + 1"})));
    EXPECT_EQ(f.var("LastError"), "3071");
    EXPECT_FALSE(run_block(f, block_of({"x = 1 2"})));
    EXPECT_EQ(f.var("LastError"), "3074");
}

TEST(LineRunner, Substitution)
{
    testing_support::InterpreterFixture f;
    // Substitution works on the text before it is parsed: z = %n% + 1 becomes z = 12 + 1, and the
    // line %n% becomes the bare expression 12. A doubled percent sign gives a single one.
    EXPECT_TRUE(run_block(f, block_of({"x = 'abc'", "y = '%x% and 100%%'", "n = 12", "z = %n% + 1", "%n%"})));
    EXPECT_EQ(f.var("y"), "abc and 100%");
    EXPECT_EQ(f.var("z"), "13");
    EXPECT_EQ(f.var("LastError"), "0");

    // A comment after a statement is not removed before substitution, so 50% done looks like a
    // name without its closing percent sign. Naming never in isdefined does not give it a value,
    // and the last name, with 31 characters, is too long.
    struct Case { const char* line; err::Code code; } cases[] = {
        {"y = 1 ; 50% done", err::SubstNoClosingPercent},
        {"y = '% x%'", err::SubstNoClosingPercent},
        {"y = '%nothere%'", err::SubstUndefined},
        {"y = '%never%'", err::SubstUndefined},
        {"y = '%1234567890123456789012345678901%'", err::SubstNameTooLong},
    };
    for (const Case& c : cases) {
        f.mem.dialogs.clear();
        EXPECT_FALSE(run_block(f, block_of({"isdefined(never)", c.line, "after = 1"}))) << c.line;
        EXPECT_EQ(f.var("LastError"), std::to_string(c.code)) << c.line;
        EXPECT_EQ(f.var("after"), "<undefined>") << "substitution errors always stop the run";
        ASSERT_FALSE(f.shown().empty());
        // The mask keeps only the icon bits, so the buttons of the box do not matter here.
        EXPECT_EQ(f.shown().back().style & 0xF0u, platform::mb::IconHand) << c.line;
    }
}

TEST(LineRunner, SubstitutionLimits)
{
    // A menu command creates LastError first, so only a bare store is empty.
    testing_support::InterpreterFixture empty;
    std::string out;
    EXPECT_FALSE(substitute(empty.in, "%x%", out));
    EXPECT_EQ(empty.in.last_error, err::SubstNoVariables);

    testing_support::InterpreterFixture f;
    set_variable(f.in, "long", std::string(300, 'a'), 0, vflag::String);
    // A value that is too long is cut and still succeeds: 300 characters become 256.
    ASSERT_TRUE(substitute(f.in, "%long%", out));
    EXPECT_EQ(out.size(), 256u) << "substituted text is cut to the line";
    // The value has already filled the line, so one more literal character is an error instead of
    // being cut. Exactly 256 literal characters still fit.
    EXPECT_FALSE(substitute(f.in, "%long%b", out));
    EXPECT_EQ(f.in.last_error, err::SubstLineTooLong);
    EXPECT_TRUE(substitute(f.in, std::string(256, 'c'), out));
}

TEST(LineRunner, ExecuteShowsItsOwnBoxForErrors)
{
    testing_support::InterpreterFixture f;
    f.mem.dialogs.add_answer({platform::Answer::Kind::Ok});
    // The same division stops an ordinary line whatever the answer, but under execute the user may
    // choose OK and go on.
    EXPECT_TRUE(run_block(f, block_of({"execute 5 / 0", "after = 1"})));
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].caption, "EXECUTE::Attempt to divide by zero");
    EXPECT_EQ(f.shown()[0].text, "execute 5 / 0");
    EXPECT_EQ(f.shown()[0].style, platform::mb::OkCancel | platform::mb::IconExclamation);
    EXPECT_EQ(f.var("after"), "1");
    EXPECT_EQ(f.var("LastError"), "0") << "the EXECUTE box is not the script error report";

    f.mem.dialogs.clear();
    f.mem.dialogs.add_answer({platform::Answer::Kind::Cancel});
    EXPECT_FALSE(run_block(f, block_of({"execute", "after = 2"})));
    ASSERT_EQ(f.shown().size(), 1u) << "Cancel ends the run without a second message";
    EXPECT_EQ(f.shown()[0].caption, "EXECUTE::Illegal Syntax");
    EXPECT_EQ(f.var("after"), "1");

    f.mem.dialogs.clear();
    EXPECT_TRUE(run_block(f, block_of({"execute   x = 3"})));
    EXPECT_EQ(f.var("x"), "3");
    // exit inside execute ends the whole block, not just the executed statement.
    EXPECT_FALSE(run_block(f, block_of({"execute exit", "x = 4"})));
    EXPECT_EQ(f.var("x"), "3");
    EXPECT_TRUE(f.shown().empty());
}

TEST(LineRunner, JumpLines)
{
    testing_support::InterpreterFixture f;
    // The offset digits 0, 0, 1, 0 give 16: the jump line and "a = 111" take bytes 0..15.
    std::string block = "\x9f" "0010\r\n" "a = 111\r\n" "b = 2\r\n";
    // The digits are hexadecimal, so 0010 is 16: the jump line has 7 bytes with its line end and a
    // = 111 has 9. This check catches an edit that moves the target.
    ASSERT_EQ(block.substr(16, 5), "b = 2");
    EXPECT_TRUE(run_block(f, block));
    EXPECT_EQ(f.var("a"), "<undefined>");
    EXPECT_EQ(f.var("b"), "2");

    // FFFF is 65535, far past this short block. The run counts as finished normally, so it returns
    // true.
    EXPECT_TRUE(run_block(f, ":lbl \x9f" "FFFF\r\nc = 3\r\n"));
    EXPECT_EQ(f.var("c"), "<undefined>") << "an offset past the end ends the run";

    // A loop: count up and jump back to the start; terminate ends it when the count is 3.
    std::string loop = "k = k + 1\r\nterminate(k == 3, '', '')\r\n\x9f" "0000\r\n";
    // k needs a value before the first k + 1, or the loop would fail on an undefined variable.
    set_variable(f.in, "k", {}, 0, vflag::Integer);
    f.mem.dialogs.clear();
    // k becomes 1 and 2 with a false condition, and each time the last line jumps to offset 0. At
    // 3 terminate ends the run, without a box because both texts are empty.
    EXPECT_FALSE(run_block(f, loop));
    EXPECT_TRUE(f.shown().empty());
    EXPECT_EQ(f.var("k"), "3");
}

TEST(LineRunner, CancelRequestStopsBeforeTheNextLine)
{
    testing_support::InterpreterFixture f;
    // A message that arrives while the first line runs asks to cancel.
    f.mem.pump.post([&] { f.in.flags.cancel_request = true; });
    // Waiting messages are dispatched before the first line is executed, so the request stops the
    // run before even a = 1 takes effect.
    EXPECT_FALSE(run_block(f, block_of({"a = 1", "b = 2"})));
    EXPECT_EQ(f.var("a"), "<undefined>");
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].caption, "Execution ended");
    EXPECT_EQ(f.shown()[0].text, "Execution terminated by user request or error");
    EXPECT_EQ(f.var("LastError"), "192");
}

TEST(LineRunner, ExclusiveModeStopsPumping)
{
    testing_support::InterpreterFixture f;
    int handled = 0;
    for (int i = 0; i < 3; ++i) f.mem.pump.post([&] { ++handled; });
    EXPECT_TRUE(run_block(f, block_of({"exclusive(1)", "a = 1", "b = 2"})));
    EXPECT_EQ(handled, 3) << "everything waiting was dispatched before the first line";
    for (int i = 0; i < 3; ++i) f.mem.pump.post([&] { ++handled; });
    // Exclusive mode is off again when this block starts, so waiting messages are dispatched
    // before its first line.
    EXPECT_TRUE(run_block(f, block_of({"exclusive(1)", "a = 1", "yield"})));
    EXPECT_EQ(handled, 6) << "before the first line, then yield";
}

TEST(LineRunner, ErrorModesDecideBoxesAndContinuation)
{
    // 2058 is a usage error, 3062 a severe one.
    using A = platform::Answer::Kind;
    struct Case {
        const char* mode;
        const char* failing;
        A answer;
        unsigned style;
        bool goes_on;
    } cases[] = {
        {"@off", "strcat('a' 'b')", A::Ok, 0x31, true},
        {"@off", "strcat('a' 'b')", A::Cancel, 0x31, false},
        {"@cancel", "strcat('a' 'b')", A::Ok, 0x10, false},
        {"@notify", "strcat('a' 'b')", A::Ok, 0x31, true},
        {"@notify", "strcat('a' 'b')", A::Cancel, 0x31, false},
        {"@off", "5 / 0", A::Ok, 0x10, false},
        {"@notify", "5 / 0", A::Ok, 0x10, false},
    };
    for (const Case& c : cases) {
        testing_support::InterpreterFixture f;
        f.mem.dialogs.add_answer({c.answer});
        // The mode has to be set inside the block, because starting the menu command would reset
        // it. Whether the run went on is read from after, not from the return value.
        run_block(f, block_of({std::string("error(") + c.mode + ")", c.failing, "after = 1"}));
        ASSERT_EQ(f.shown().size(), 1u) << c.mode << " " << c.failing;
        EXPECT_EQ(f.shown()[0].style, c.style) << c.mode << " " << c.failing;
        EXPECT_EQ(f.var("after") == "1", c.goes_on) << c.mode << " " << c.failing;
        // The variable keeps the code even when OK let the run continue.
        EXPECT_NE(f.var("LastError"), "0");
    }
}

TEST(LineRunner, ReportShowsTheLineCutTo60AndTheMessageAsCaption)
{
    testing_support::InterpreterFixture f;
    // The failing division lies beyond character 60, so the box shows the start of the line and
    // not the part that failed.
    const std::string line = "x = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 / 0";
    ASSERT_GT(line.size(), 60u);
    EXPECT_FALSE(run_block(f, line + "\r\n"));
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].text, line.substr(0, 60));
    EXPECT_EQ(f.shown()[0].caption, "Attempt to divide by zero");
    EXPECT_EQ(f.shown()[0].owner, platform::Owner::MainWindow);
}

TEST(LineRunner, StopCodesEndTheRunSilentlyAndKeepLastError)
{
    testing_support::InterpreterFixture f;
    // Cancel in the pause box ends the run with a stop code, which is not reported as an error.
    f.mem.dialogs.add_answer({platform::Answer::Kind::Cancel});
    EXPECT_FALSE(run_block(f, block_of({"pause('t', 'x')", "after = 1"})));
    EXPECT_EQ(f.shown().size(), 1u) << "only the pause box itself";
    EXPECT_EQ(f.var("LastError"), "0");
    EXPECT_EQ(f.var("after"), "<undefined>");
}

TEST(LineRunner, AWarningAnsweredOkRestoresSwitchedOffInput)
{
    testing_support::InterpreterFixture f;
    f.mem.dialogs.add_answer({platform::Answer::Kind::Ok});
    // Input has to be off before strcat fails, so that the box has an off state to restore. A run
    // that stops at the box leaves input on instead.
    EXPECT_TRUE(run_block(f, block_of({"error(@notify)", "ignoreinput(1)", "strcat(1 2)", "after = 1"})));
    EXPECT_EQ(f.var("after"), "1");
    EXPECT_FALSE(f.mem.input.enabled()) << "the box switched input on only while it was shown";
}
