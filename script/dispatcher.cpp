/*
 * Turns a function keyword into a running built-in. For a fixed argument count, call_function
 * evaluates the arguments into slots 1 to n, and dispatch converts them in place, runs the
 * function and tidies its result. A variable-count function is entered with the "(" still current
 * and reads its own arguments.
 */
#include "script/dispatcher.h"

#include "script/catalogue.h"
#include "script/control_functions.h"
#include "script/evaluator.h"
#include "script/interpreter.h"
#include "script/symbol_table.h"

namespace script {

void dispatch(Interpreter& in, int id, Value& result, Slots& slots, bool variable, int count, std::uint16_t mask)
{
    result.reset();
    if (!variable) {
        for (int k = 1; k <= count; ++k) {
            Value& arg = slots[static_cast<std::size_t>(k)];
            // Bit k-1 belongs to argument k: a mask of 6 (binary 110) makes arguments 2 and 3
            // strings and argument 1 an integer.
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
                // Stored back because num() reads this field without converting.
                arg.integer = n;
            }
        }
    }
    Builtin fn = in.catalogue->function(id);
    if (!fn) {
        in.last_error = err::FunctionNotDefined;
        return;
    }
    Call call{result, slots};
    fn(in, call);
    // A function result is either an integer with no string or a string.
    if (result.has_integer()) {
        result.text.clear();
        result.flags = vflag::Integer;
    }
}

// function-call: name "(" [ statement { "," statement } ] ")"
bool call_function(Interpreter& in, Value& out)
{
    const SymbolRow& row = symbol(in.tok.current.id);
    int n = row.arity;
    const bool variable = n == VariableArity;
    if (variable) n = 0;
    // Slots has six entries and slot 0 is the work slot, so argument 5 is the last that fits.
    if (n > 5) return fail(in, err::TooManyArgsDefined);
    if (!next_token(in)) return false;
    if (!is_keyword(in.tok.current, sym::LParen)) return fail(in, err::NoOpenParen);
    Slots slots; // fresh: no string in any of them
    for (Value& s : slots) s.flags = 0;
    if (!variable) {
        // Read even when n is 0, so that the check for ")" below sees the token after "(".
        if (!next_token(in)) return false;
        for (int i = 1; i <= n; ++i) {
            if (i > 1 && !next_token(in)) return false;
            if (!evaluate_statement(in, slots[static_cast<std::size_t>(i)])) return false;
            // Too few arguments fail here, as the ")" comes where a comma is due; too many fail at
            // the check after the loop.
            if (i < n && !is_keyword(in.tok.current, sym::Comma)) return fail(in, err::IllegalDelimiter);
        }
        if (!is_keyword(in.tok.current, sym::RParen)) return fail(in, err::WrongArgCount);
    }
    dispatch(in, row.id, out, slots, variable, n, row.string_mask);
    // Built-ins return void, so this code is their only way to report failure.
    if (in.last_error != err::None) return false;
    return next_token(in);
}

// These two need the name itself: evaluating it as an argument would fail for a variable without a
// value.
bool call_special(Interpreter& in, int id, Value& out)
{
    out.reset();
    if (id == sym::Drop) return drop_variables(in);
    if (id == sym::IsDefined) return test_defined(in, out);
    return fail(in, err::FunctionNotDefined);
}

} // namespace script
