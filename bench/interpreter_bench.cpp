// Lines per second of the line runner for typical statements, with few and with many variables.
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

void BM_Assignment(benchmark::State& s) { run_statement(s, "y = 12345"); }
void BM_Arithmetic(benchmark::State& s) { run_statement(s, "y = (x * 3 + 7) / 2 - x mod 5"); }
void BM_StringFunctions(benchmark::State& s) { run_statement(s, "y = strcat(strsub('abcdefgh', 2, 3), strupper('xyz'))"); }
void BM_Substitution(benchmark::State& s) { run_statement(s, "y = '%s% and %x%'"); }

} // namespace

// The argument is the number of extra variables: none, or pad0 to pad999 beside x and s.
BENCHMARK(BM_Assignment)->Arg(0)->Arg(1000);
BENCHMARK(BM_Arithmetic)->Arg(0)->Arg(1000);
BENCHMARK(BM_StringFunctions)->Arg(0)->Arg(1000);
BENCHMARK(BM_Substitution)->Arg(0)->Arg(1000);
