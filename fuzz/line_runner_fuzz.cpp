// libFuzzer target: any bytes as a command block run through the line runner, and through the
// plain reading of every line beside it; everything either leaves must agree.
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "support/reference_runner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// A block that loops through jump lines is stopped by the cancel request after this many
// lines, a fixed amount of work instead of a time limit, so every input costs about the same.
constexpr std::uint64_t LinesPerRun = 200;

// What a run left that a user or a later run can see.
std::string outcome(script::Interpreter& in, platform::MemoryServices& mem, bool finished)
{
    std::string o = finished ? "finished" : "stopped";
    for (const script::Variable& v : in.vars)
        o += "|" + v.name + " " + std::to_string(v.type) + " " + std::to_string(v.integer) + " " + v.text;
    for (const platform::ShownDialog& shown : mem.dialogs.shown()) o += "|box " + shown.caption + " " + shown.text;
    const script::Value& kept = in.debug.kept_result;
    o += "|kept " + std::to_string(kept.flags) + " " + std::to_string(kept.integer) + " " + kept.text + " " +
         std::to_string(in.debug.kept_error) + " random " + std::to_string(in.random_state);
    return o;
}

enum class Runner { Compiled, Reference };

std::string run_twice(Runner runner, std::string_view block)
{
    platform::MemoryServices mem;
    mem.clock.set_ticks(123457);
    script::Interpreter in{mem.services(), library::catalogue()};
    in.test.cancel_after_lines = LinesPerRun;
    std::string seen;
    // A second run over the same interpreter: variables live on between menu commands, and
    // the lines of a block that jumped are kept.
    for (int pass = 0; pass < 2; ++pass) {
        script::begin_menu_command(in);
        const bool finished = runner == Runner::Compiled ? script::run_lines(in, block) : reference::run_lines(in, block);
        seen += outcome(in, mem, finished) + "\n";
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    if (run_twice(Runner::Compiled, block) != run_twice(Runner::Reference, block)) __builtin_trap();
    return 0;
}
