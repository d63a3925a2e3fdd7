/*
 * Runs built-in functions by id, with arguments either converted beforehand or read by the
 * function itself. Both entries clear the result and end in run, which looks the function up in
 * the catalogue. Failure shows only in the last error code, which is not cleared here, so a caller
 * that tests it must start with none.
 */
#include "script/dispatcher.h"

#include "script/catalogue.h"
#include "script/interpreter.h"

namespace script {
namespace {

// A function result is either an integer with no string or a string.
inline void run(Interpreter& in, int id, Call& call)
{
    const Builtin fn = in.catalogue->function(id);
    if (!fn) {
        in.last_error = err::FunctionNotDefined;
        return;
    }
    fn(in, call);
    Value& result = call.result;
    // An integer wins over any string left in the result.
    if (result.has_integer()) {
        result.text.clear();
        result.flags = vflag::Integer;
    }
}

} // namespace

void dispatch(Interpreter& in, int id, Value& result, Value* slots, int count, std::uint16_t mask)
{
    result.reset();
    for (int k = 1; k <= count; ++k) {
        Value& arg = slots[k];
        // Bit k-1 belongs to argument k: mask 5 with count 3 wants strings in 1 and 3 and an
        // integer in 2. The first failed conversion ends the call before the function runs.
        if (mask & (1u << (k - 1))) {
            if (!to_string(arg)) {
                in.last_error = err::NotString;
                return;
            }
        } else {
            std::int32_t n = 0;
            if (!to_integer(arg, n)) {
                in.last_error = err::NotInteger;
                return;
            }
            arg.integer = n;
        }
    }
    Call call{result, slots};
    run(in, id, call);
}

void dispatch_variable(Interpreter& in, int id, Value& result, Value* slots, ArgumentReader& arguments)
{
    result.reset();
    Call call{result, slots, &arguments};
    run(in, id, call);
}

} // namespace script
