// libFuzzer target: any bytes as a command block run through the line runner.
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "support/bounded_run.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::MemoryServices mem;
    script::Interpreter in{mem.services()};
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    testing_support::run_bounded(in, block, std::chrono::milliseconds(20));
    // A second run over the same interpreter: variables live on between menu commands.
    testing_support::run_bounded(in, block, std::chrono::milliseconds(20));
    return 0;
}
