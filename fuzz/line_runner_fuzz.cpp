// libFuzzer target: any bytes as a command block run through the line runner.
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A block that loops through jump lines is stopped by the cancel request after this many
// lines, a fixed amount of work instead of a time limit, so every input costs about the same.
constexpr std::uint64_t LinesPerRun = 200;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    in.test.cancel_after_lines = LinesPerRun;
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    script::begin_menu_command(in);
    script::run_lines(in, block);
    // A second run over the same interpreter: variables live on between menu commands.
    script::begin_menu_command(in);
    script::run_lines(in, block);
    return 0;
}
