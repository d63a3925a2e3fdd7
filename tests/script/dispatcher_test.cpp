#include "support/interpreter_fixture.h"

#include "script/dispatcher.h"

using namespace script;

TEST(Dispatcher, ConvertsArgumentsByTheStringMask)
{
    testing_support::InterpreterFixture f;
    // 123 becomes the text "123" of length 3, and '2' becomes the position 2. A text with a minus
    // sign is not taken as an integer argument, so abs('-5') fails.
    struct Case { const char* expr; err::Code code; const char* text; } cases[] = {
        {"strlen(123)", err::None, "3"},
        {"strsub('abc', '2', 1)", err::None, "b"},
        {"strsub('abc', 'x', 1)", err::NotInteger, ""},
        {"strcat('a', 1, 'b')", err::None, "a1b"},
        {"strcat()", err::IllegalSyntax, ""},
        {"strcat('a' 'b')", err::StrcatSyntax, ""},
        {"average(1; 2)", err::AverageSyntax, ""},
        {"strcat('x', strcat('y', 'z'))", err::None, "xyz"},
        {"abs('-5')", err::NotInteger, ""},
    };
    for (const auto& c : cases) {
        Value v;
        EXPECT_EQ(f.eval(c.expr, v), c.code) << c.expr;
        if (c.code == err::None) {
            // Converts v in place, so integer and string results can both be compared as text.
            ASSERT_TRUE(to_string(v));
            EXPECT_EQ(v.text, c.text) << c.expr;
        }
    }
}

TEST(Dispatcher, AnIntegerResultNeverCarriesAString)
{
    testing_support::InterpreterFixture f;
    // If the argument text 'ab' stayed in the result, x would have a string type as well and %x%
    // could insert the wrong text.
    EXPECT_TRUE(f.run("x = strlen('ab')\ny = '%x%'"));
    EXPECT_EQ(f.in.vars.find("x")->type, vflag::Integer);
    EXPECT_EQ(f.var("y"), "2");
}

TEST(Dispatcher, AnIdWithoutAFunctionFailsWith3046)
{
    testing_support::InterpreterFixture f;
    Slots slots;
    Value result;
    dispatch(f.in, 0, result, slots.data(), 0, 0);
    EXPECT_EQ(f.in.last_error, err::FunctionNotDefined);
}
