#include "support/interpreter_fixture.h"

using namespace script;

namespace {

// id serves only to name the case in a failure message, and value is ignored when an error is
// expected.
struct Case {
    const char* id;
    const char* expr;
    std::int32_t value; // when error is None
    err::Code error = err::None;
};

void check(testing_support::InterpreterFixture& f, const Case& c)
{
    Value v;
    const err::Code code = f.eval(c.expr, v);
    EXPECT_EQ(code, c.error) << c.id << ": " << c.expr;
    // Compares the value only if evaluation succeeded, so one wrong error code does not cause
    // further failures.
    if (c.error == err::None && code == err::None) {
        EXPECT_TRUE(v.has_integer()) << c.id;
        EXPECT_EQ(v.integer, c.value) << c.id << ": " << c.expr;
    }
}

} // namespace

TEST(Evaluator, ArithmeticPrecedenceAndAssociativity)
{
    testing_support::InterpreterFixture f;
    // Division, mod and multiplication group from the left: 100 / 7 is 14, and 14 mod 3 is 2.
    // Quotients are cut toward zero and the remainder takes the sign of the left side, so -7 mod 2
    // is -1. Results wrap at 32 bits. INT32_MIN / -1 needs care because the true quotient does not
    // fit, and plain C++ division would be undefined there.
    const Case cases[] = {
        {"1.1", "2 + 3 * 4", 14},
        {"1.2", "(2 + 3) * 4", 20},
        {"1.3", "7 - 2 - 1", 4},
        {"1.4", "100 / 7 mod 3", 2},
        {"1.5", "-7 / 2", -3},
        {"1.6", "-7 mod 2", -1},
        {"1.7", "7 mod -2", 1},
        {"1.8", "2147483647 + 1", INT32_MIN},
        {"1.9", "-2147483647 - 2", INT32_MAX},
        {"1.10", "65536 * 65536", 0},
        {"1.11", "-(-5)", 5},
        {"1.12", "--5", 0, err::IllegalSyntax},
        {"1.13", "5 / 0", 0, err::DivideByZero},
        {"1.14", "5 mod 0", 0, err::DivideByZero},
        {"1.15", "(0 - 2147483647 - 1) / -1", INT32_MIN},
        {"1.16", "(0 - 2147483647 - 1) mod -1", 0},
        {"1.17", "-(0 - 2147483647 - 1)", INT32_MIN},
        {"1.18", "+'12'", 12},
        {"1.19", "+'x'", 0, err::NotInteger},
    };
    for (const Case& c : cases) check(f, c);
}

TEST(Evaluator, ShiftsBitwiseAndLogic)
{
    testing_support::InterpreterFixture f;
    // A shift by 32 moves every bit out, but 256 acts like 0, as if only the low eight bits of the
    // count were used. A right shift fills with the sign, so -1 >> 40 stays -1. Unlike in C, 1 | 2
    // ^ 3 is worked out as (1 | 2) ^ 3 = 0. Comparisons chain from the left: 3 > 2 gives 1, and 1
    // > 1 gives 0.
    const Case cases[] = {
        {"2.1", "1 << 31", INT32_MIN},
        {"2.2", "-8 >> 1", -4},
        {"2.3", "1 << 32", 0},
        {"2.4", "1 << 256", 1},
        {"2.5", "-1 >> 40", -1},
        {"2.6", "5 >> 40", 0},
        {"2.7", "1 | 2 ^ 3", 0},
        {"2.8", "6 & 3", 2},
        {"2.9", "~0", -1},
        {"2.10", "!0", 1},
        {"2.11", "!7", 0},
        {"2.12", "2 && 3", 1},
        {"2.13", "0 || 0", 0},
        {"2.14", "0 || 5", 1},
        {"2.15", "1 + 1 << 2", 8},
        {"2.16", "1 < 2 == 1", 1},
        {"2.17", "3 > 2 > 1", 0},
    };
    for (const Case& c : cases) check(f, c);
}

TEST(Evaluator, ComparisonsPreferIntegersThenBytes)
{
    testing_support::InterpreterFixture f;
    // '10' < '9' compares 10 with 9 because both read as integers; '10x' does not, so its first
    // byte decides. Bytes count as unsigned: \xc8 is 200 and sorts after 'z' (122), while as a
    // signed char it would be negative.
    const Case cases[] = {
        {"3.1", "'B' < 'a'", 1},
        {"3.2", "'10' < '9'", 0},
        {"3.3", "'10x' < '9'", 1},
        {"3.4", "'10' == 10", 1},
        {"3.5", "'abc' < 'abd'", 1},
        {"3.6", "'-5' == -5", 1},
        {"3.7", "'a' == 'A'", 0},
        {"3.8", "'a' != 'A'", 1},
        {"3.9", "'a' <> 'a'", 0},
        {"3.10", "'ab' < 'abc'", 1},
        {"3.11", "'\xc8' > 'z'", 1},
        {"3.12", "2 >= 2", 1},
        {"3.13", "2 <= 1", 0},
    };
    for (const Case& c : cases) check(f, c);
}

TEST(Evaluator, AssignmentOnlyAsAWholeStatement)
{
    testing_support::InterpreterFixture f;
    Value v;
    EXPECT_EQ(f.eval("x = 5", v), err::None);
    EXPECT_EQ(f.var("x"), "5");
    EXPECT_EQ(f.eval("(x = 6)", v), err::PastExpectedEnd);
    // The whole statement is parsed before anything is stored, so the stray y leaves x at 5.
    EXPECT_EQ(f.eval("x = 7 y", v), err::PastExpectedEnd);
    EXPECT_EQ(f.var("x"), "5") << "a failed assignment stores nothing";
    EXPECT_EQ(f.eval("x == 5", v), err::None);
    EXPECT_EQ(v.integer, 1);
    EXPECT_EQ(f.var("x"), "5");
    // The value after the first equals sign is read first, so the missing value of y is reported
    // before the second sign is reached. In the next line the operand is valid, so the second sign
    // itself is the error.
    EXPECT_EQ(f.eval("x = y = 1", v), err::UninitializedVariable) << "y has no value yet";
    EXPECT_EQ(f.eval("x = 1 = 1", v), err::IllegalAssignment);
    EXPECT_EQ(f.eval("x = x + 1", v), err::None);
    EXPECT_EQ(f.var("x"), "6");
    EXPECT_EQ(f.eval("s = 'abc'", v), err::None);
    EXPECT_EQ(f.eval("s = 5", v), err::None);
    // Assigning an integer replaces the type, and no string flag from 'abc' remains.
    EXPECT_EQ(f.in.vars.find("s")->type, vflag::Integer);
}

TEST(Evaluator, OperandsAndFunctionSyntax)
{
    testing_support::InterpreterFixture f;
    const Case cases[] = {
        {"5.1", "undefinedvar + 1", 0, err::UninitializedVariable},
        {"5.2", "strlen('abc') + 1", 4},
        {"5.3", "-strlen('abc')", 0, err::IllegalSyntax},
        {"5.4", "-(strlen('abc'))", -3},
        {"5.5", "strcmp('a')", 0, err::IllegalDelimiter},
        {"5.6", "strlen('a', 'b')", 0, err::WrongArgCount},
        {"5.7", "strlen()", 0, err::IllegalSyntax},
        {"5.8", "strlen 'a'", 0, err::NoOpenParen},
        {"5.9", "'abc' + 1", 0, err::NotInteger},
        {"5.10", "'12' + 1", 13},
        {"5.11", "x = '' + 1", 1},
        {"5.12", "(1 + 2", 0, err::UnbalancedParen},
        {"5.13", "1 +", 0, err::IllegalSyntax},
        {"5.14", "@true + @yes + @rows", 5},
        {"5.15", "x = beep", 0, err::IllegalSyntax},
        {"5.16", "1 + exit", 0, err::IllegalSyntax},
        {"5.18", "clipget(1)", 0, err::WrongArgCount},
        {"5.19", "abs(strlen('ab') - 5)", 3},
        {"5.20", "'123' - '-5'", 0, err::NotInteger},
    };
    for (const Case& c : cases) check(f, c);
}

TEST(Evaluator, BothSidesOfLogicalOperatorsAreEvaluated)
{
    testing_support::InterpreterFixture f;
    Value v;
    // The left side already settles the result, yet the box appears, so scripts cannot use && to
    // guard a call.
    ASSERT_EQ(f.eval("0 && message('t', 'called')", v), err::None);
    EXPECT_EQ(v.integer, 0);
    ASSERT_EQ(f.shown().size(), 1u);
    EXPECT_EQ(f.shown()[0].text, "called");
}

TEST(Evaluator, AMisspelledFunctionLeavesAnUndefinedVariable)
{
    testing_support::InterpreterFixture f;
    Value v;
    // An unknown name is read as a variable, so the error is about its missing value and not about
    // the parenthesis after it.
    EXPECT_EQ(f.eval("strlenn(x)", v), err::UninitializedVariable);
    ASSERT_NE(f.in.vars.find("strlenn"), nullptr);
    // Type 0 marks an entry without a value, which is different from a name that find does not
    // know.
    EXPECT_EQ(f.in.vars.find("strlenn")->type, 0);
}
