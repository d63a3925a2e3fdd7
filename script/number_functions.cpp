#include "script/number_functions.h"

#include "script/interpreter.h"

#include <limits>

namespace script {
namespace {

// Reads the variable-count arguments as integers and hands each to use().
template <typename Use>
bool each_integer(Interpreter& in, Call& c, Use use)
{
    return for_each_argument(in, c, err::AverageSyntax, [&](Value& arg) {
        std::int32_t n = 0;
        if (!to_integer(arg, n)) {
            in.last_error = err::NotInteger;
            return false;
        }
        use(n);
        return true;
    });
}

} // namespace

void fn_abs(Interpreter&, Call& c)
{
    const std::int32_t n = c.num(1);
    c.result.set_integer(n < 0 ? wrap(-static_cast<std::int64_t>(n)) : n);
}

void fn_average(Interpreter& in, Call& c)
{
    std::int32_t sum = 0, count = 0;
    if (!each_integer(in, c, [&](std::int32_t n) {
            sum = wrap(static_cast<std::int64_t>(sum) + n);
            count = wrap(static_cast<std::int64_t>(count) + 1);
        }))
        return;
    // The rounding half is added in the sum's own 32-bit arithmetic, so it wraps as the sum does.
    const std::int64_t rounded = wrap(static_cast<std::int64_t>(sum) + count / 2), k = count;
    c.result.set_integer(wrap(rounded / k));
}

void fn_min(Interpreter& in, Call& c)
{
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    if (each_integer(in, c, [&](std::int32_t n) { best = std::min(best, n); })) c.result.set_integer(best);
}

void fn_max(Interpreter& in, Call& c)
{
    std::int32_t best = std::numeric_limits<std::int32_t>::min();
    if (each_integer(in, c, [&](std::int32_t n) { best = std::max(best, n); })) c.result.set_integer(best);
}

void fn_random(Interpreter& in, Call& c)
{
    const std::uint32_t e = in.random_state * 13497u + in.svc.clock.tick_count();
    in.random_state += e;
    const std::int64_t n = c.num(1);
    if (n == 0) return; // no range to draw from: the reset 0
    std::int64_t r = static_cast<std::int64_t>(static_cast<std::int32_t>(e)) % n;
    c.result.set_integer(static_cast<std::int32_t>(r < 0 ? -r : r));
}

} // namespace script
