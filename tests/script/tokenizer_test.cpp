/*
 * Checks how a script line is cut into tokens and how the names in it become variables when the
 * line runs. The table tests walk a line with read_token, each read starting where the last token
 * ended, and compare the tokens or the error code. The last test runs whole lines in an
 * interpreter and then looks at its variable list, where the order shows when each name was met.
 */
#include "support/interpreter_fixture.h"

#include "script/symbol_table.h"
#include "script/tokenizer.h"

using namespace script;

namespace {

struct Tok {
    TokenKind kind;
    std::string text;
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) { return os << int(t.kind) << ":" << t.text; }

// All tokens of a line up to its end, or the error code that stopped it.
struct Tokens {
    // Tokens read before an error stay here, so a failed line can still hold some.
    std::vector<Tok> tokens;
    err::Code error = err::None;
};

Tokens tokenize(const std::string& line)
{
    Tokens out;
    Token t;
    std::size_t pos = 0;
    // The bound ends the walk even if a token's end never moves forward, so such a fault shows as
    // a mismatch instead of a hang.
    for (int guard = 0; guard < 300; ++guard) {
        if (!read_token(line, pos, t, out.error)) break;
        if (t.kind == TokenKind::End) break;
        // The next read overwrites t, so the text is copied into a string of its own.
        out.tokens.push_back({t.kind, std::string(t.text)});
        pos = t.end;
    }
    return out;
}

constexpr auto K = TokenKind::Keyword, N = TokenKind::Name, D = TokenKind::Number, S = TokenKind::String;

} // namespace

TEST(Tokenizer, SplitsLinesIntoTokens)
{
    // Blanks matter only where they part characters: "< =" is two keywords, "<=" one. A name takes
    // digits in, so "5mod3" is 5 and the name mod3, while "5 MOD 3" holds the keyword. A doubled
    // quote mark stands for one, and an unclosed string runs to the line's end.
    struct Case { std::string line; std::vector<Tok> tokens; } cases[] = {
        {"a<=b", {{N, "a"}, {K, "<="}, {N, "b"}}},
        {"a <= b", {{N, "a"}, {K, "<="}, {N, "b"}}},
        {"a<= b", {{N, "a"}, {K, "<="}, {N, "b"}}},
        {"a< =b", {{N, "a"}, {K, "<"}, {K, "="}, {N, "b"}}},
        {"x=-5", {{N, "x"}, {K, "="}, {K, "-"}, {D, "5"}}},
        {"5mod3", {{D, "5"}, {N, "mod3"}}},
        {"5 MOD 3", {{D, "5"}, {K, "MOD"}, {D, "3"}}},
        {"strlen2 STRLEN", {{N, "strlen2"}, {K, "STRLEN"}}},
        {"'it''s' \"a'b\"", {{S, "it's"}, {S, "a'b"}}},
        {"\"abc", {{S, "abc"}}},
        {"`x``y`''", {{S, "x`y"}, {S, ""}}},
        {"beep ; comment", {{K, "beep"}}},
        {"'a;b' ;c", {{S, "a;b"}}},
        {"12345678901", {{D, "12345678901"}}},
        {"\tx\t+ @ @v", {{N, "x"}, {K, "+"}, {N, "@"}, {N, "@v"}}},
    };
    for (const Case& c : cases) {
        Tokens t = tokenize(c.line);
        EXPECT_EQ(t.error, err::None) << c.line;
        EXPECT_EQ(t.tokens, c.tokens) << c.line;
    }
}

TEST(Tokenizer, RefusesWhatStartsNoTokenAndOverlongNames)
{
    // The last two rows fix the limit: 30 characters pass, 31 do not. In "a . b" the name is read
    // first and the walk stops at the dot.
    struct Case { std::string line; err::Code error; } cases[] = {
        {"?x", err::UnrecognizableItem},
        {"#", err::UnrecognizableItem},
        {"a . b", err::UnrecognizableItem},
        {"$", err::UnrecognizableItem},
        {"\x80", err::UnrecognizableItem},
        {std::string(31, 'a'), err::NameTooLong},
        {std::string(30, 'a'), err::None},
    };
    for (const Case& c : cases) EXPECT_EQ(tokenize(c.line).error, c.error) << c.line;
}

TEST(Tokenizer, NamesThatAreNotKeywordsMeetUndefinedVariablesInOrderOfReading)
{
    testing_support::InterpreterFixture f;
    // Reading a name makes its variable, undefined, where the reading meets it: a misspelled
    // function name is a variable like any other, and Total and total are two.
    EXPECT_TRUE(f.run("n = isdefined(Total) + isdefined(total) + isdefined(strlenn) + isdefined(Total)"));
    EXPECT_FALSE(f.run("m = strlenn(x)"));
    std::vector<std::string> names;
    // Type 0 marks an undefined variable, shown here with a trailing "?".
    for (const Variable& v : f.in.vars) names.push_back(v.name + (v.type == 0 ? "?" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"LastError", "n", "Total?", "total?", "strlenn?", "m?"}))
        << "x is never read: the line fails at strlenn";
    // Each isdefined gave 0, and the failed second line left n alone.
    EXPECT_EQ(f.var("n"), "0");
}
