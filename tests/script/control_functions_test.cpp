/*
 * Checks the script's number and control functions in a fixture whose clock, input switch and
 * dialogs are held in memory. Single expressions go through value_of, which compares the error
 * code and hands back the integer; where the order of statements matters, a whole script is run
 * and its variables are read back as text. Variables, run flags, the input state and the list of
 * shown dialogs last as long as the fixture, so later lines of a test depend on earlier ones.
 */
#include "support/interpreter_fixture.h"

#include <set>

using namespace script;

namespace {

// The integer is returned even when an error is expected, so callers may use it only when expected
// is None.
std::int32_t value_of(testing_support::InterpreterFixture& f, const char* expr, err::Code expected = err::None)
{
    Value v;
    EXPECT_EQ(f.eval(expr, v), expected) << expr;
    return v.integer;
}

} // namespace

TEST(NumberFunctions, AbsMinMaxAverage)
{
    testing_support::InterpreterFixture f;
    // average adds half the count to the sum and drops the fraction after dividing: 1 and 2 give
    // (3 + 1) / 2 = 2, and -1 and -4 give (-5 + 1) / 2 = -2. With 2147483647 and 1 the sum wraps
    // to -2147483648, and adding 1 and halving gives -1073741823.
    struct Case { const char* expr; std::int32_t value; err::Code code = err::None; } cases[] = {
        {"abs(-5)", 5},
        {"abs(0 - 2147483647 - 1)", INT32_MIN},
        {"min(3, -1, 2)", -1},
        {"max(5)", 5},
        {"max(-3, -7)", -3},
        {"min()", 0, err::IllegalSyntax},
        {"min(1 2)", 0, err::AverageSyntax},
        {"average('a')", 0, err::NotInteger},
        {"average(1, 2)", 2},
        {"average(1, 2, 3, 4)", 3},
        {"average(-1, -2)", -1},
        {"average(-1, -4)", -2},
        {"average(2147483647, 1)", -1073741823},
        {"average(2147483647, 0, 0)", -715827882}, // the half added to the sum wraps with it
        {"max('12', 3)", 12},
    };
    for (const auto& c : cases) {
        const std::int32_t v = value_of(f, c.expr, c.code);
        if (c.code == err::None) {
            EXPECT_EQ(v, c.value) << c.expr;
        }
    }
}

TEST(NumberFunctions, RandomStaysInRangeAndAdvancesItsState)
{
    testing_support::InterpreterFixture f;
    std::set<std::int32_t> seen;
    for (std::uint32_t tick = 0; tick < 200; ++tick) {
        f.mem.clock.set_ticks(tick * 7919u);
        const std::int32_t a = value_of(f, "random(10)");
        // The sign of the limit does not matter: -10 gives 0 to 9 just as 10 does.
        const std::int32_t b = value_of(f, "random(-10)");
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 10);
        EXPECT_GE(b, 0);
        EXPECT_LT(b, 10);
        seen.insert(a);
        EXPECT_EQ(value_of(f, "random(1)"), 0);
    }
    // Asks only for some spread over the ten possible values, so the test does not depend on an
    // exact sequence.
    EXPECT_GT(seen.size(), 5u);
    EXPECT_EQ(value_of(f, "random(0)"), 0);
    // INT32_MIN has no positive 32-bit counterpart, so negating the limit is not enough to keep
    // the result from going below zero.
    EXPECT_GE(value_of(f, "random(0 - 2147483647 - 1)"), 0);
}

TEST(ControlFunctions, DropAndIsdefined)
{
    testing_support::InterpreterFixture f;
    // a is taken before drop removes x, and c shows that a variable holding an empty string still
    // counts as defined.
    EXPECT_TRUE(f.run("x = 1\ny = 2\na = isdefined(x)\nb = isdefined(never)\ndrop(x, y)\ne = ''\nc = isdefined(e)"));
    EXPECT_EQ(f.var("a"), "1");
    EXPECT_EQ(f.var("b"), "0");
    EXPECT_EQ(f.var("c"), "1");
    EXPECT_EQ(f.in.vars.find("x"), nullptr);
    EXPECT_EQ(f.in.vars.find("y"), nullptr);
    for (auto [expr, code] : {std::pair{"drop(1)", err::DropNotVariable}, {"drop()", err::DropNotVariable},
                              {"drop(p q)", err::WrongArgCount}, {"isdefined('x')", err::IsDefinedNotVariable},
                              {"isdefined(a, b)", err::WrongArgCount}, {"isdefined a", err::NoOpenParen}})
        value_of(f, expr, code);
    EXPECT_TRUE(f.run("z = 5\nz = drop(z) + 1"));
    EXPECT_EQ(f.var("z"), "1") << "assignment creates the variable again after drop removed it";
    EXPECT_EQ(value_of(f, "isdefined(a) + 1"), 2);
}

TEST(ControlFunctions, RunFlagSwitchesReturnThePreviousState)
{
    testing_support::InterpreterFixture f;
    // error(5) is stored as mode 2: the call returns the starting mode 1, then error(0) returns 2
    // and error(1) returns 0.
    EXPECT_TRUE(f.run("a = error(5)\nb = error(0)\nc = error(1)\nd = exclusive(1)\ne = exclusive(0)"));
    EXPECT_EQ(f.var("a"), "1");
    EXPECT_EQ(f.var("b"), "2");
    EXPECT_EQ(f.var("c"), "0");
    EXPECT_EQ(f.var("d"), "0");
    EXPECT_EQ(f.var("e"), "1");
    EXPECT_EQ(value_of(f, "debug(@parseonly)"), 0);
    EXPECT_TRUE(f.in.flags.debug);
    EXPECT_EQ(value_of(f, "debug(@off)"), 1);
    begin_menu_command(f.in);
    EXPECT_EQ(f.in.flags.error_mode, ErrorCancel);
    EXPECT_FALSE(f.in.flags.exclusive);
}

TEST(ControlFunctions, IgnoreinputSwitchesInputAndRunsKeepIt)
{
    testing_support::InterpreterFixture f;
    EXPECT_EQ(value_of(f, "ignoreinput(1)"), 0);
    EXPECT_FALSE(f.mem.input.enabled());
    EXPECT_EQ(value_of(f, "ignoreinput(1)"), 1);
    f.mem.dialogs.add_answer({platform::Answer::Kind::Ok});
    EXPECT_EQ(value_of(f, "message('t', 'x')"), 1);
    EXPECT_FALSE(f.mem.input.enabled()) << "the box put the previous state back";
    EXPECT_EQ(value_of(f, "ignoreinput(0)"), 1);
    EXPECT_TRUE(f.mem.input.enabled());
}

TEST(ControlFunctions, Terminate)
{
    testing_support::InterpreterFixture f;
    // A zero condition makes terminate do nothing. With a true condition and both texts empty the
    // run ends without a box; if only one is empty, a default text takes its place.
    EXPECT_TRUE(f.run("terminate(0, 'a', 'b')\nafter = 1"));
    EXPECT_TRUE(f.shown().empty());
    EXPECT_FALSE(f.run("terminate(1, '', '')\nafter = 2"));
    EXPECT_TRUE(f.shown().empty());
    EXPECT_EQ(f.var("after"), "1");
    EXPECT_EQ(f.var("LastError"), "0");
    EXPECT_FALSE(f.run("terminate(1, '', 'bad input')"));
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].caption, "Menu Terminated");
    EXPECT_EQ(f.shown()[0].text, "bad input");
    EXPECT_FALSE(f.run("terminate(7, 'Stop', '')"));
    // shown() still holds the box of the run before, so the new one is at index 1.
    ASSERT_EQ(f.shown().size(), 2u);
    EXPECT_EQ(f.shown()[1].caption, "Stop");
    EXPECT_EQ(f.shown()[1].text, "Processing failed validity check");
}

TEST(ControlFunctions, Winversion)
{
    testing_support::InterpreterFixture f;
    EXPECT_EQ(value_of(f, "winversion(1)"), 3);
    EXPECT_EQ(value_of(f, "winversion(0)"), 10);
}
