#include "library/ini_functions.h"

#include "script/bounded_text.h"
#include "script/interpreter.h"

namespace library {

void fn_iniread(script::Interpreter& in, script::Call& c)
{
    const std::string fallback(script::bounded(c.str(3), script::LineCapacity));
    const std::string value = in.svc.profile.get_string(c.str(1), c.str(2), fallback);
    c.result.set_string(script::bounded(value, script::LineCapacity));
}

void fn_iniwrite(script::Interpreter& in, script::Call& c)
{
    // The outcome is not reported: a profile that cannot be written gives 0 as well.
    in.svc.profile.write_string(c.str(1), c.str(2), c.str(3));
    c.result.set_integer(0);
}

} // namespace library
