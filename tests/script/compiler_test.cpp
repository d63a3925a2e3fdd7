// The compiled form of a statement: names met in the order they are read, an error the
// reading alone decides standing after everything that runs before it, numbers worked out once.
#include "support/interpreter_fixture.h"

#include "script/compiler.h"
#include "script/form.h"

#include <string>
#include <vector>

using namespace script;

namespace {

// The steps of a form as short words: a name's step with the name, a failure with its code.
std::vector<std::string> steps_of(std::string_view line, std::size_t pos = 0)
{
    Form form;
    compile(line, pos, form);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < form.steps.size(); ++i) {
        const Step& s = form.steps[i];
        if (s.op == Op::Skip) {
            i += static_cast<std::size_t>(s.x); // the arguments of a variable-count call
            continue;
        }
        const std::string name = s.x >= 0 && static_cast<std::size_t>(s.x) < form.names.size() ? form.names[static_cast<std::size_t>(s.x)].name : "";
        if (s.op >= Op::AddVariable && s.op <= Op::GreaterEqualVariable) {
            out.push_back("op " + name);
            continue;
        }
        switch (s.op) {
        case Op::Touch: out.push_back("touch " + name); break;
        case Op::Read: out.push_back("read " + name); break;
        case Op::Assign: out.push_back("assign " + name); break;
        case Op::Drop: out.push_back("drop " + name); break;
        case Op::Defined: out.push_back("defined " + name); break;
        case Op::Integer: out.push_back("number " + std::to_string(s.x)); break;
        case Op::Call: out.push_back("call " + std::string(symbol(s.id).name)); break;
        case Op::CallVariable: out.push_back("call " + std::string(symbol(s.id).name) + "(...)"); break;
        case Op::Fail: out.push_back("fail " + std::to_string(s.x)); break;
        case Op::Jump: out.push_back("jump " + std::to_string(s.x)); break;
        case Op::End: break;
        default: out.push_back("op"); break;
        }
    }
    return out;
}

using Steps = std::vector<std::string>;

} // namespace

TEST(Compiler, AnErrorTheReadingDecidesIsTheLastStepItsCodeAsTheReadingRaisesIt)
{
    struct Case { const char* id; const char* line; err::Code code; } cases[] = {
        {"1.1", "x = 1 2", err::PastExpectedEnd},
        {"1.2", "x = $", err::UnrecognizableItem},
        {"1.3", "'' = 1", err::MissingStatement},
        {"1.4", "x = (y = 1)", err::PastExpectedEnd},
        {"1.5", "x = strlen(s, t)", err::WrongArgCount},
        {"1.6", "x = strlen", err::NoOpenParen},
        {"1.7", "x = strsub(s 1, 2)", err::IllegalDelimiter},
        {"1.8", "x = aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", err::NameTooLong},
        {"1.9", "a == b = c", err::IllegalAssignment},
        {"1.10", "", err::IllegalSyntax},
        {"1.11", "boop", err::IllegalSyntax},
        {"1.12", "x = (1 + 2", err::UnbalancedParen},
        {"1.13", "drop(1)", err::DropNotVariable},
        {"1.14", "isdefined(a b)", err::WrongArgCount},
        {"1.15", "execute", err::IllegalSyntax},
    };
    for (const Case& c : cases) {
        const Steps steps = steps_of(c.line);
        ASSERT_FALSE(steps.empty()) << c.id;
        EXPECT_EQ(steps.back(), "fail " + std::to_string(c.code)) << c.id << ": " << c.line;
    }
    for (const char* line : {"x = (a + 1) * -b <= 'q'", "x = strlen(strsub(s, 1, 2)) + abs(b)", "x = min(a, b)", "beep",
                             "drop(a)", "x = isdefined(a)", "x = 5 / 0"}) {
        const Steps steps = steps_of(line);
        ASSERT_FALSE(steps.empty()) << line;
        EXPECT_NE(steps.back().substr(0, 4), "fail") << line;
    }
}

TEST(Compiler, NamesAreMetInTheOrderTheyAreRead)
{
    struct Case { const char* id; const char* line; Steps steps; } cases[] = {
        // The target first; an operand is read where it is met.
        {"2.1", "x = a + b", {"touch x", "read a", "op b", "assign x"}},
        // Looking one token past a name meets the next name before the first is read.
        {"2.2", "x = strlen(b c)", {"touch x", "touch b", "touch c", "read b", "fail 3066"}},
        // An operand that fails stops the line before the names after it.
        {"2.3", "x = a + #", {"touch x", "read a", "fail 3054"}},
        // "drop" makes and removes each name in turn; its result is 0.
        {"2.4", "drop(a, a)", {"number 0", "drop a", "drop a"}},
        {"2.5", "y = isdefined(q) + 1", {"touch y", "number 0", "defined q", "op", "assign y"}},
        // The arguments of a variable-count call are read when the function asks for them.
        {"2.6", "y = strcat(a, b)", {"touch y", "call strcat(...)", "assign y"}},
        {"2.7", ":top n = n + 1", {"read n", "op", "assign n"}},
    };
    for (const Case& c : cases) {
        const std::string_view line = c.line;
        const std::size_t pos = line.starts_with(':') ? line.find(' ') + 1 : 0;
        EXPECT_EQ(steps_of(line, pos), c.steps) << c.id << ": " << c.line;
    }
}

TEST(Compiler, NumbersAreWorkedOutOnceButAFailingOperationStaysWhereItStands)
{
    EXPECT_EQ(steps_of("x = 3 * 4 - -2"), (Steps{"touch x", "number 14", "assign x"}));
    EXPECT_EQ(steps_of("x = 7 mod 0"), (Steps{"touch x", "number 7", "number 0", "op", "assign x"}));
    testing_support::InterpreterFixture f;
    EXPECT_FALSE(f.run("x = 1\nx = 7 mod 0"));
    EXPECT_EQ(f.var("LastError"), "3062");
    EXPECT_EQ(f.var("x"), "1");
}

TEST(Compiler, AJumpLineReadsItsOffsetFromTheFourBytesAfterTheMarker)
{
    EXPECT_EQ(steps_of("\x9f" "0010 anything"), (Steps{"jump 16"}));
    EXPECT_EQ(steps_of(":lbl \x9f" "FFFF", 5), (Steps{"jump 26214"})) << "the low four bits of each byte: F is 46h";
    EXPECT_EQ(steps_of("\x9f" "12"), (Steps{"jump 4608"})) << "bytes past the line count as 0";
    EXPECT_EQ(steps_of("execute \x9f" "0010").back(), "fail 3054") << "only the statement's first byte makes a jump";
}
