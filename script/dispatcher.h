// Runs a built-in function: converts its arguments by the symbol table's string mask and runs
// the function of the row's id from the program's catalogue.
#pragma once
#include "script/error_codes.h"
#include "script/form.h"
#include "script/value.h"

#include <array>
#include <cstdint>

namespace script {

struct Interpreter;

// Argument slots: slot k holds argument k (1..5); slot 0 is the work slot of the
// variable-count functions.
using Slots = std::array<Value, 6>;

// The arguments of a variable-count call, evaluated one at a time when the function asks: a
// function that stops early leaves the rest unread, as if the line ended there.
class ArgumentReader {
public:
    // Evaluates the next argument into the work slot (slot 0) and says what follows it; false
    // with the last error code set when evaluating it fails.
    virtual bool next(After& after) = 0;
    // Back to the first argument, for a function that reads its arguments more than once.
    virtual void rewind() = 0;

protected:
    ~ArgumentReader() = default;
};

struct Call {
    Value& result;
    Value* slots; // slots[0] .. slots[5]
    // A variable-count call: its arguments, which the function reads up to the closing ")",
    // or until it fails.
    ArgumentReader* arguments = nullptr;

    const Value& arg(int k) const { return slots[k]; }
    const std::string& str(int k) const { return slots[k].text; }
    std::int32_t num(int k) const { return slots[k].integer; }
};

using Builtin = void (*)(Interpreter&, Call&);

// Converts the arguments 1..count by the mask and runs the function of the id.
void dispatch(Interpreter& in, int id, Value& result, Value* slots, int count, std::uint16_t mask);

// Runs the variable-count function of the id, which reads its own arguments.
void dispatch_variable(Interpreter& in, int id, Value& result, Value* slots, ArgumentReader& arguments);

// The variable-count protocol: evaluates each argument into slot 0 and hands it to use(); an
// argument followed by neither "," nor ")" fails with syntax_error. Stops after the argument
// that is followed by ")", or when use() gives false.
template <typename Use>
bool for_each_argument(Interpreter& in, Call& c, err::Code syntax_error, Use use);

} // namespace script

#include "script/dispatcher_impl.h"
