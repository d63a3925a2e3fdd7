// Lines per second of the line runner for typical statements, with few and with many variables,
// for a loop through a jump line, and for lines that are all different.
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int LinesPerBlock = 1000;

// Each copy ends in a carriage return and line feed, the last one included.
std::string block_of(const std::string& line)
{
    std::string block;
    for (int i = 0; i < LinesPerBlock; ++i) block += line + "\r\n";
    return block;
}

// Builds a new interpreter for each run and times only the loop, so filling the variable store and
// building the block are not measured.
void run_statement(benchmark::State& state, const std::string& line)
{
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    // Extra variables, so lookups happen in a store of the given size.
    for (int i = 0; i < state.range(0); ++i)
        script::set_variable(in, "pad" + std::to_string(i), {}, i, script::vflag::Integer);
    // The benchmark statements read x and s, so both must exist before the first block runs.
    script::set_variable(in, "x", {}, 12345, script::vflag::Integer);
    script::set_variable(in, "s", "text", 0, script::vflag::String);
    const std::string block = block_of(line);
    for (auto _ : state) {
        script::begin_menu_command(in);
        script::run_lines(in, block);
    }
    // Looked at once after the loop, which keeps the check out of the measured time.
    if (in.last_error != err::None) state.SkipWithError("the statement failed");
    // Counts lines rather than blocks: 50 iterations are reported as 50,000 items.
    state.SetItemsProcessed(state.iterations() * LinesPerBlock);
}

// A loop of four lines at offset 1000h, the last a jump line whose offset the text of %K%
// gives ("1000", then "9000" past the end), 1000 passes per run.
void BM_Loop(benchmark::State& state)
{
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    std::string block = "i = 0\r\nx = 0\r\nn = 1000\r\n";
    while (block.size() < 0x1000) block += ";" + std::string(std::min<std::size_t>(0x1000 - block.size() - 3, 200), '-') + "\r\n";
    block += ":loop i = i + 1\r\nx = x + i\r\nK = 1000 + (i >= n) * 8000\r\n\x9f%K%\r\n";
    for (auto _ : state) {
        script::begin_menu_command(in);
        script::run_lines(in, block);
    }
    if (script::variable_text(in, "x").value_or("") != "500500") state.SkipWithError("the loop went wrong");
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Lines that are all different: each is read once, with nothing to take from lines before it.
void BM_DistinctLines(benchmark::State& state)
{
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    std::string block = "x = 0\r\n";
    for (int i = 0; i < LinesPerBlock; ++i) block += "x = x + " + std::to_string(i + state.range(0)) + "\r\n";
    for (auto _ : state) {
        script::begin_menu_command(in);
        script::run_lines(in, block);
    }
    if (in.last_error != err::None) state.SkipWithError("a line failed");
    state.SetItemsProcessed(state.iterations() * LinesPerBlock);
}

void BM_Assignment(benchmark::State& s) { run_statement(s, "y = 12345"); }
void BM_Arithmetic(benchmark::State& s) { run_statement(s, "y = (x * 3 + 7) / 2 - x mod 5"); }
void BM_Strlen(benchmark::State& s) { run_statement(s, "n = strlen(s)"); }
void BM_StringFunctions(benchmark::State& s) { run_statement(s, "y = strcat(strsub('abcdefgh', 2, 3), strupper('xyz'))"); }
void BM_Substitution(benchmark::State& s) { run_statement(s, "y = '%s% and %x%'"); }

} // namespace

BENCHMARK(BM_Assignment)->Arg(0)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Arithmetic)->Arg(0)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Strlen)->Arg(0)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StringFunctions)->Arg(0)->Arg(1000);
BENCHMARK(BM_Substitution)->Arg(0)->Arg(1000);
BENCHMARK(BM_Loop);
BENCHMARK(BM_DistinctLines)->Arg(0);
