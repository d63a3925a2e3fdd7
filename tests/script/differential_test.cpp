// The line runner against the plain reading of every line (the oracle): over random programs
// of statements that compile and fail in every way, calls of every kind of function, blocks
// that jump and blocks that do not, everything a user or a later run can see must agree.
#include "support/interpreter_fixture.h"
#include "support/reference_runner.h"

#include "script/catalogue.h"
#include "script/workspace.h"

#include <algorithm>
#include <random>

namespace {

using testing_support::InterpreterFixture;

// A jump line back to offset 0 while %J% is 0, past the end once it is 9000.
constexpr std::string_view JumpLine = "\x9f%J%";

// Everything a run leaves that a user or a later run can see.
struct Outcome {
    std::vector<std::string> variables; // name, type, integer and text, in store order
    std::vector<std::string> boxes;     // caption, text and answer of every box shown
    std::string kept;                   // the kept statement result and its error code
    std::string world;                  // beeps, the clipboard, the run flags, the windows closed
    bool finished = false;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    os << (o.finished ? "finished" : "stopped") << " kept " << o.kept << " " << o.world << "\n";
    for (const auto& v : o.variables) os << "  var " << v << "\n";
    for (const auto& b : o.boxes) os << "  box " << b << "\n";
    return os;
}

Outcome outcome(InterpreterFixture& f, bool finished)
{
    Outcome o;
    o.finished = finished;
    for (const script::Variable& v : f.in.vars)
        o.variables.push_back(v.name + " " + std::to_string(v.type) + " " + std::to_string(v.integer) + " '" + v.text + "'");
    for (const auto& shown : f.shown())
        o.boxes.push_back(shown.caption + " | " + shown.text + " | " + shown.debug.last_statement + " | " +
                          shown.debug.value_line + " | " + shown.debug.error_line + " | " + shown.debug.next_statement +
                          " -> " + shown.answer);
    const script::Value& kept = f.in.debug.kept_result;
    o.kept = std::to_string(kept.flags) + " " + std::to_string(kept.integer) + " '" + kept.text + "' " +
             std::to_string(f.in.debug.kept_error) + " random " + std::to_string(f.in.random_state);
    o.world = "beeps " + std::to_string(f.mem.dialogs.beeps()) + " clip '" + f.mem.clipboard.text() + "' flags " +
              std::to_string(f.in.flags.debug) + std::to_string(f.in.flags.exclusive) + std::to_string(f.in.flags.error_mode) +
              " input " + std::to_string(f.mem.input.enabled()) + " closed";
    for (const auto& p : f.mem.desktop.posted()) o.world += " " + p.title;
    return o;
}

enum class Runner { Compiled, Reference };

bool run_block(InterpreterFixture& f, std::string_view block, Runner runner = Runner::Compiled)
{
    script::begin_menu_command(f.in);
    return runner == Runner::Compiled ? script::run_lines(f.in, block) : reference::run_lines(f.in, block);
}

// Plain statements, calls of every kind of function, statement words, and lines that fail in
// every way.
std::string random_statement(std::mt19937& rng)
{
    static const char* const names[] = {"a", "b", "s", "t", "u", "LastError", "J"};
    static const char* const operands[] = {"a", "b", "s", "t", "1", "7", "0", "65535", "'x'", "'12'", "\"q\"\"q\"",
                                           "`b`", "@true", "@false", "(a)", "-b", "!a", "~7", "u", "%a%", "'%s%'",
                                           "c", "(3 - c)", "(c - 2)"};
    static const char* const operators[] = {"+", "-", "*", "/", "mod", "&", "|", "^", "&&", "||", "<<", ">>",
                                            "==", "<>", "!=", "<", ">", "<=", ">="};
    static const char* const others[] = {"strlen(s)", "strcat(s, t)", "drop(t)", "drop(a, u)", "isdefined(u)",
                                         "min(a, b, 3)", "beep", "s = strsub('abcdef', a, 2)", "x = 1 2",
                                         "= 3", "a = (b = 2)", "a = (1", "a = $", "'' = 1", "t = 'two'",
                                         "; comment", ":label a = a + 1", ":only", "u = u + 1", "",
                                         "a = aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "error(@off)", "error(@notify)",
                                         "s = 'a' + 1", "a = 1 / 0", "b = b * 3 + a", "%nope%", "x = 50%",
                                         "debug(1)", "debug(0)", "a = 5 / (3 - c)", "t = (c - 3) + 'z'",
                                         "a = strlen(strcat(s, %a%)) + a", "a = strcmp(s, t) + 1", "t = strsub(s, c, 1)",
                                         "b = abs(0 - b)", "u = strlen(u)", "a = 1 + strlen(a / 0)",
                                         "s = strsub(s, 1, 2 / (3 - c))", "strupper(t)", "t = strcat(t, u)",
                                         "a = abs(strlen(s) - c) * 2", "s = strcat(s, strlen(s",
                                         // Edges of the operators' steps: texts of digits, texts compared,
                                         // lengths of numbers, literals left open, names of 30 and 31
                                         // characters, names met only after a failing operand.
                                         "a = '12' + 3", "a = s < t", "a = s == 'abc'", "a = 'abc' > 12",
                                         "a = 12 < 'abc'", "a = -s", "a = strlen(-5)", "a = strlen(0 - 2147483647 - 1)",
                                         "a = strlen(strlen(s))", "t = 'open", "t = \"o''pen", "s = s", "t = s",
                                         "a = (b)", "a == b", "a = b ; tail", "a\t=\tb\t+\t1", "a = nope + later",
                                         "a = 2147483647 + 1", "a = 0 - 2147483647 - 2", "a = 7 mod 0", "a = 1 << 40",
                                         "a = zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz + 1", "a = zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
                                         "a = strlen()", "a = strlen(s) strlen(s)", "a = strlen s", "a = strlen(s = 'q')",
                                         "a = (s = 'q')", "a = @true + @FALSE", "A = 1", "a = 3 = 4", "a = b # 1",
                                         "a = 1 +", "a = ()", "a = b c", "a = s + t", "a = !s", "a = ~'7'",
                                         // Substitutions that grow past a line, fold "%%" and refer
                                         // to variables dropped and made again.
                                         "s = strcat(s, s, s)", "t = '%s%%%%t%'", "t = '%%%a%%%'", "u = %u%",
                                         "a = %b% + %J%", "t = '%t%'",
                                         // Calls of the interpreter's other functions, with their
                                         // conversions, wrong counts and failures; random() moves
                                         // the random state each time it runs.
                                         "t = strupper(s)", "a = stricmp(s, t)", "a = strindex(s, t, 1, c)",
                                         "t = strfill('x', c)", "t = strfill(s, 0 - 1)", "t = strfix(s, 'ab', c)",
                                         "a = char2num(s)", "t = num2char(65 + c)", "t = num2char(s)", "a = isnumber(t)",
                                         "t = strtrim('  x ')", "t = version()", "a = winversion(c)",
                                         "a = strscan(s, t, 1, c)", "t = strsub(s, 'q', 1)", "t = strlower(strupper(s)) + 1",
                                         "a = abs()", "a = abs(1, 2)", "a = strcmp(s)", "a = strcmp(s t)", "t = random(5)",
                                         "a = strlen(strsub(s, 1, 2)) + abs(b)", "a = abs(b) + strlen(t) * char2num(u)",
                                         "t = strcat(strupper(s), strlower(t))", "a = version", "a = random(9) / (3 - c)",
                                         "a = random(9) + s",
                                         // Functions of a variable number of arguments, "drop" and
                                         // "isdefined" in every position, statement words and
                                         // "execute", functions that show boxes or change the world.
                                         "t = strcat(s, a, strcat(t, 'q'), drop(u))", "a = min(a, b, c) + max(c)",
                                         "a = average(a, b) * min(strlen(s), 4)", "a = max(a b)", "t = strcat(s,)",
                                         "t = strcat(s, 'x'", "a = min()", "a = max(1, 'x', nope)", "t = strcat(s, #)",
                                         "a = average(1; 2)", "a = min(drop(b), b)", "a = max(isdefined(u), a = 2)",
                                         "t = strcat(t, isdefined(t), strcat())", "a = isdefined(u) + isdefined(q)",
                                         "drop(a, a)", "drop(u, 1)", "drop(u b)", "drop()", "isdefined(1)",
                                         "a = isdefined(u, v)", "a = isdefined u", "a = drop(nope) + 1", "execute a = a + 1",
                                         "execute 5 / 0", "execute", "execute execute b = 1 + '", "execute beep",
                                         "execute exit", "execute ''", "exit", "yield", "beep beep", "boop", "boop = 1",
                                         "wincloseall('Calc', s)", "wincloseall(t, 'Note' 1)", "a = wincloseall(strcat(s, 'x'))",
                                         "clipput(strcat(t, a))", "t = clipget()", "clipappend(s)", "a = message('m', t)",
                                         "a = askyesno('q', s)", "t = askline('t', 'p', s)", "terminate(c == 4, '', 'done')",
                                         "error(c - 1)", "exclusive(a)", "ignoreinput(c mod 2)", "t = random(0) + a",
                                         "a = strlen(clipget()) + random(3)", "%s% = 1", "a = (drop(a) + 1", "isdefined(a"};
    std::uniform_int_distribution<int> coin(0, 9);
    auto pick = [&](const auto& list) { return std::string(list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)]); };
    if (coin(rng) < 3) return pick(others);
    std::string expr = pick(operands);
    const int more = coin(rng) % 4;
    for (int i = 0; i < more; ++i) expr += " " + pick(operators) + " " + pick(operands);
    if (coin(rng) < 2) expr = "(" + expr + ")" + " " + pick(operators) + " " + pick(operands);
    return coin(rng) < 8 ? pick(names) + " = " + expr : expr;
}

// A loop from offset 0 that runs its body a few times, then a tail it never reaches.
std::string random_loop(std::mt19937& rng)
{
    std::string block = "c = c + 1\r\n";
    const int body = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < body; ++i) block += random_statement(rng) + "\r\n";
    block += "J = (c >= " + std::to_string(2 + rng() % 4) + ") * 9000\r\n";
    block += std::string(JumpLine) + "\r\n";
    block += random_statement(rng) + "\r\n";
    return block;
}

// A block of plain lines without a jump: every line runs once. Now and then a line ends
// otherwise (a line feed alone, CR alone, Ctrl-Z, the block's end), holds a NUL or a line
// feed, starts with blanks and line feeds, or is longer than a line may be.
std::string random_straight(std::mt19937& rng)
{
    static const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\n\n", "\x1a", "\n\r"};
    std::string block;
    const int lines = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < lines; ++i) {
        std::string line = random_statement(rng);
        switch (rng() % 12) {
        case 0: line.insert(rng() % (line.size() + 1), 1, '\0'); break;
        case 1: line.insert(rng() % (line.size() + 1), 1, '\n'); break;
        case 2: line = " \t\n " + line; break;
        case 3: line = "a = 1 + " + std::string(240 + rng() % 30, '1') + " + " + line; break;
        default: break;
        }
        block += line;
        if (i + 1 < lines || rng() % 2) block += ends[rng() % std::size(ends)];
    }
    return block;
}

// Answers for the boxes a program shows, the same for both runners.
std::vector<platform::Answer> random_answers(std::mt19937& rng)
{
    using K = platform::Answer::Kind;
    static const platform::Answer choices[] = {{K::Ok}, {K::Cancel}, {K::Yes}, {K::No}, {K::Next}, {K::Run},
                                               {K::Text, "typed"}, {K::Ok}, {K::Ok}, {K::Next}};
    std::vector<platform::Answer> out;
    for (int i = 0; i < 12; ++i) out.push_back(choices[rng() % std::size(choices)]);
    return out;
}

std::vector<Outcome> run_program(Runner runner, const std::vector<std::string>& blocks,
                                 const std::vector<platform::Answer>& answers = {})
{
    InterpreterFixture f;
    // A clock that has run, so that every call of random() moves its state.
    f.mem.clock.set_ticks(123457);
    for (const platform::Answer& a : answers) f.mem.dialogs.add_answer(a);
    for (const char* title : {"Clock", "Calc", "Notepad - A.TXT", "Calc 2"}) {
        platform::WindowInfo w;
        w.title = title;
        w.style = platform::ws::Visible;
        f.mem.desktop.add_window(w);
    }
    // A fault that jumps to the wrong place must not loop for ever: no program here runs this
    // many lines.
    f.in.test.cancel_after_lines = 200000;
    run_block(f, "a = 3\r\nb = 4\r\ns = 'abc'\r\nt = 't'\r\nJ = 0\r\n", runner);
    std::vector<Outcome> out;
    for (const std::string& block : blocks) {
        run_block(f, "c = 0", runner);
        const bool finished = run_block(f, block, runner);
        out.push_back(outcome(f, finished));
    }
    return out;
}

TEST(Differential, RandomLoopsGiveTheOutcomesOfThePlainReading)
{
    std::mt19937 rng(2026);
    for (int round = 0; round < 1500; ++round) {
        // One block run twice (its cached lines are used again), then another one.
        const std::string first = random_loop(rng), second = random_loop(rng);
        const std::vector<std::string> blocks{first, first, second};
        const std::vector<platform::Answer> answers = random_answers(rng);
        ASSERT_EQ(run_program(Runner::Compiled, blocks, answers), run_program(Runner::Reference, blocks, answers))
            << "round " << round << "\n" << first << "\n--\n" << second;
    }
}

TEST(Differential, RandomLinesGiveTheOutcomesOfThePlainReading)
{
    std::mt19937 rng(1771);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<std::string> blocks{random_straight(rng), random_straight(rng)};
        const std::vector<platform::Answer> answers = random_answers(rng);
        ASSERT_EQ(run_program(Runner::Compiled, blocks, answers), run_program(Runner::Reference, blocks, answers))
            << "round " << round << "\n" << blocks[0] << "\n--\n" << blocks[1];
    }
}

TEST(Differential, ASubstitutionGrowingPastTheLineFailsOnTheSamePass)
{
    // The text grows by one each pass until the substituted line no longer fits: the run stops
    // on the same pass, with the same report, both ways.
    for (int start = 246; start <= 252; ++start) {
        const std::vector<std::string> blocks{
            "s = '" + std::string(static_cast<std::size_t>(start), 'x') + "'\r\n",
            "c = c + 1\r\ns = strcat(s, 'y')\r\nt = '%s%'\r\nJ = (c >= 6) * 9000\r\n\x9f%J%\r\n"};
        EXPECT_EQ(run_program(Runner::Compiled, blocks), run_program(Runner::Reference, blocks)) << start;
    }
}

TEST(Differential, ASubstitutedVariableDroppedAndMadeAgainIsFoundAgain)
{
    const std::vector<std::string> blocks{
        "v = 'first'\r\n",
        "c = c + 1\r\nt = '%v%'\r\ndrop(v)\r\nw = 'pad'\r\nv = c * 11\r\n"
        "J = (c >= 4) * 9000\r\n\x9f%J%\r\n"};
    const std::vector<Outcome> plain = run_program(Runner::Reference, blocks);
    EXPECT_EQ(run_program(Runner::Compiled, blocks), plain);
    EXPECT_NE(plain.back().variables.end(),
              std::find(plain.back().variables.begin(), plain.back().variables.end(), "t 2 0 '33'"))
        << plain.back();
}

TEST(Differential, AJumpLineOfReferencesJumpsByTheFourBytesOfTheirText)
{
    // The text "0007" gives offset 0x0007, the second line; "1000" gives 0x1000, the line after
    // the filler; the integer 9000 jumps past the end.
    std::string block = "c = 0\r\nc = c + 1\r\nT = strsub('00071000', 1 + 4 * (c >= 3), 4)\r\n\x9f%T%\r\n";
    block += std::string(0x1000 - block.size() - 2, ';') + "\r\n";
    ASSERT_EQ(block.size(), 0x1000u);
    block += "x = c * 100\r\nT = 9000\r\n\x9f%T%\r\nx = 0\r\n";
    // A jump after a ":" word by text and a reference, "0000" while c < 3 and then "0900",
    // past the end; and a jump by a reference whose variable is gone (the substitution fails).
    const std::string more = "c = c + 1\r\nN = 0 - 7\r\nZ = (c >= 3) * 9\r\n:again \x9f" "0%Z%0 ; %N%\r\n";
    const std::string gone = "J = 5\r\ndrop(J)\r\n\x9f%J%\r\n";
    const std::vector<std::string> blocks{block, block, more, more, gone};
    const std::vector<Outcome> plain = run_program(Runner::Reference, blocks);
    EXPECT_EQ(run_program(Runner::Compiled, blocks), plain);
    auto holds = [](const Outcome& o, const char* variable) {
        return std::find(o.variables.begin(), o.variables.end(), variable) != o.variables.end();
    };
    EXPECT_TRUE(holds(plain[1], "x 1 300 ''")) << plain[1];
    EXPECT_TRUE(plain[3].finished && holds(plain[3], "c 1 3 ''")) << plain[3];
    EXPECT_FALSE(plain[4].finished) << plain[4];
    EXPECT_EQ(plain[4].boxes.size(), 1u) << plain[4];
}

TEST(Differential, AJumpLineOfOneReferenceTakesTheLeadingCharactersOfItsValue)
{
    // Lines that set a variable and end the run at 1200h, 1230h, 1250h and 12A0h: 12 gives
    // "12" and 1200h, 123 "123" and 1230h, 1250 and 1250999 both "1250", the text "12z" 12A0h;
    // -7 gives "-7", D700h, past the end.
    auto block_for = [](const std::string& value) {
        std::string b = "V = " + value + "\r\n\x9f%V%\r\nX = 1\r\n";
        auto line_at = [&](std::size_t at, const char* name) {
            while (b.size() < at) b += ";" + std::string(std::min<std::size_t>(at - b.size() - 3, 200), '-') + "\r\n";
            b += std::string(name) + " = 1\r\nexit\r\n";
        };
        line_at(0x1200, "Y");
        line_at(0x1230, "Z");
        line_at(0x1250, "W");
        line_at(0x12A0, "Q");
        return b;
    };
    struct Case { const char* value; const char* reached; } cases[] = {
        {"12", "Y"}, {"123", "Z"}, {"1250", "W"}, {"1250999", "W"}, {"'12z'", "Q"}, {"0 - 7", ""},
    };
    for (const Case& c : cases) {
        const std::string block = block_for(c.value);
        ASSERT_EQ(block.find("Y = 1"), 0x1200u);
        ASSERT_EQ(block.find("Q = 1"), 0x12A0u);
        // Twice: the second run takes the kept lines, where the jump reads the variable.
        const std::vector<std::string> blocks{block, block};
        const std::vector<Outcome> plain = run_program(Runner::Reference, blocks);
        EXPECT_EQ(run_program(Runner::Compiled, blocks), plain) << c.value;
        for (const char* name : {"X", "Y", "Z", "W", "Q"}) {
            const bool set = std::any_of(plain[1].variables.begin(), plain[1].variables.end(),
                                         [&](const std::string& v) { return v.rfind(std::string(name) + " 1 1 ", 0) == 0; });
            EXPECT_EQ(set, std::string(c.reached) == name) << c.value << " " << name;
        }
    }
}

TEST(Differential, ACallRunsTheProgramsOwnCatalogue)
{
    // A program whose catalogue holds no "strlen", or another function under its id: the call
    // fails with 3046, or runs that function.
    script::Catalogue none;
    script::Catalogue other;
    other.add({script::CatalogueEntry{script::sym::StrLen, [](script::Interpreter&, script::Call& c) { c.result.set_integer(77); }}});
    for (const script::Catalogue* catalogue : {&none, &other}) {
        std::vector<std::string> seen;
        for (Runner runner : {Runner::Compiled, Runner::Reference}) {
            platform::MemoryServices mem;
            script::Interpreter in{mem.services(), *catalogue};
            script::begin_menu_command(in);
            const std::string_view block = "s = 'abc'\r\nn = strlen(s)\r\n";
            runner == Runner::Compiled ? script::run_lines(in, block) : reference::run_lines(in, block);
            seen.push_back(script::variable_text(in, "n").value_or("<undefined>") + " " + std::to_string(in.debug.kept_error));
        }
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[0], catalogue == &none ? "<undefined> 3046" : "77 0");
    }
}

TEST(LineCache, ABlockWithoutJumpsKeepsNoLines)
{
    InterpreterFixture f;
    EXPECT_TRUE(f.run("a = 1\nb = a + 1"));
    EXPECT_TRUE(f.in.work->lines.lines.empty());
    EXPECT_EQ(f.var("b"), "2");
}

TEST(LineCache, FollowsTheBlocksBytes)
{
    InterpreterFixture f;
    // Two blocks of the same length whose lines differ: the second must not run the first's.
    const std::string one = "c = c + 1\r\nx = c * 10\r\nJ = (c >= 3) * 9000\r\n\x9f%J%\r\n";
    std::string two = one;
    two.replace(two.find("* 10"), 4, "* 20");
    f.run("c = 0");
    EXPECT_TRUE(run_block(f, one));
    EXPECT_EQ(f.var("x"), "30");
    EXPECT_FALSE(f.in.work->lines.lines.empty());
    EXPECT_EQ(f.in.work->lines.block, one);
    f.run("c = 0");
    EXPECT_TRUE(run_block(f, two));
    EXPECT_EQ(f.var("x"), "60");
    EXPECT_EQ(f.in.work->lines.block, two);
    f.run("c = 0");
    EXPECT_EQ(f.in.work->lines.block, two) << "a block that does not jump leaves the cache alone";
    EXPECT_TRUE(run_block(f, one));
    EXPECT_EQ(f.var("x"), "30");
}

TEST(LineCache, ASubstitutedLineIsCompiledAgainWhenItsTextChanges)
{
    InterpreterFixture f;
    // Each pass substitutes a different operator and operand into the same line.
    f.run("c = 0\nsum = 0\nop = '+'\nk = 1");
    const std::string block = "c = c + 1\r\nsum = sum %op% %k%\r\nk = k + 1\r\nop = strsub('+*-+*-', c, 1)\r\n"
                              "J = (c >= 6) * 9000\r\n\x9f%J%\r\n";
    EXPECT_TRUE(run_block(f, block));
    // ((((0 + 1) + 2) * 3) - 4 + 5) * 6
    EXPECT_EQ(f.var("sum"), "60");
}

TEST(LineCache, ADroppedVariableIsCreatedAgainWhereItsNameIsRead)
{
    InterpreterFixture f;
    f.run("c = 0\nz = 5");
    const std::string block = "c = c + 1\r\nw = c + 1\r\ndrop(w, z)\r\nz = c\r\nJ = (c >= 3) * 9000\r\n\x9f%J%\r\n";
    EXPECT_TRUE(run_block(f, block));
    std::vector<std::string> order;
    for (const script::Variable& v : f.in.vars) order.push_back(v.name);
    // z was dropped and made again on every pass: it now stands after J, which the first pass made.
    EXPECT_EQ(order, (std::vector<std::string>{"LastError", "c", "J", "z"}));
    EXPECT_EQ(f.var("z"), "3");
    EXPECT_EQ(f.var("w"), "<undefined>");
}

} // namespace
