// Calls a built-in function: parses its argument list, converts the arguments by the symbol
// table's string mask and runs the function chosen by the row's id.
#pragma once
#include "script/value.h"
#include "script/error_codes.h"

#include <array>
#include <cstdint>

namespace script {

struct Interpreter;

// Argument slots: slot k holds argument k (1..5); slot 0 is the work slot of the
// variable-count functions.
using Slots = std::array<Value, 6>;

struct Call {
    Value& result;
    Slots& slots;
    const Value& arg(int k) const { return slots[static_cast<std::size_t>(k)]; }
    const std::string& str(int k) const { return slots[static_cast<std::size_t>(k)].text; }
    std::int32_t num(int k) const { return slots[static_cast<std::size_t>(k)].integer; }
};

using Builtin = void (*)(Interpreter&, Call&);

// The current token is a function keyword: parses the call, runs it, and reads the token
// after its closing ")".
bool call_function(Interpreter& in, Value& out);

// The current token is the "(" after "drop" or "isdefined"; leaves the closing ")" current.
bool call_special(Interpreter& in, int id, Value& out);

// Converts the fixed arguments 1..count by the mask and runs the function of the id.
void dispatch(Interpreter& in, int id, Value& result, Slots& slots, bool variable, int count,
              std::uint16_t mask);

// The variable-count protocol: with the "(" current, evaluates each argument into slot 0 and
// hands it to use(); an argument followed by neither "," nor ")" fails with syntax_error.
// Leaves the closing ")" current.
template <typename Use>
bool for_each_argument(Interpreter& in, Slots& slots, err::Code syntax_error, Use use);

} // namespace script

#include "script/dispatcher_impl.h"
