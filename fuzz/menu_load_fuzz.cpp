// libFuzzer target: loading a menu file.
#include "fuzz/menu_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::menu_load_one(data, size)) std::abort();
    return 0;
}
