// The compiled form of a statement: the steps that running it takes, in the order the
// interpreter takes them, each on numbered cells of a frame.
#pragma once
#include "script/error_codes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace script {

struct Variable;

enum class Op : std::uint8_t {
    // The tokenizer meets a name: its variable is found, or made at the end of the store.
    Touch,
    // Operands into cell c: a variable's value (its name met here too), a number, a text.
    Read,
    Integer,
    Text,
    // One operand, in cell c.
    Plus,
    Negate,
    Not,
    Complement,
    // Two operands, cells c and c + 1, the result in c; each tries two integers first. Binary
    // is any operator of levels 1 to 6 by its id, the others the most common ones; then the
    // same with the right operand the number x, or the variable of slot x (its name met there).
    Binary,
    Add,
    Subtract,
    Multiply,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    AddNumber,
    SubtractNumber,
    MultiplyNumber,
    EqualNumber,
    NotEqualNumber,
    LessNumber,
    LessEqualNumber,
    GreaterNumber,
    GreaterEqualNumber,
    AddVariable,
    SubtractVariable,
    MultiplyVariable,
    EqualVariable,
    NotEqualVariable,
    LessVariable,
    LessEqualVariable,
    GreaterVariable,
    GreaterEqualVariable,
    // A function of id: with x arguments in cells c + 1 .. c + x, the result in c; or with a
    // variable number of them, read as the function asks, from argument x on.
    Call,
    CallVariable,
    // "drop" and "isdefined" on the variable of slot x; "isdefined" sets cell c.
    Drop,
    Defined,
    // The statement's own steps: the assignment of cell c, an error the reader raises here,
    // the statement words, the jump line's new read position, the way past x steps (the
    // arguments of a variable-count call) and the end of the steps.
    Assign,
    Fail,
    Beep,
    Yield,
    Exit,
    Jump,
    Skip,
    End,
};

// The operators that have steps of their own, in the order of each family above.
constexpr int OwnOperators = 9;
constexpr Op family(Op first, int k) { return static_cast<Op>(static_cast<int>(first) + k); }

struct Step {
    Op op;
    std::uint8_t id = 0;    // the function's symbol id
    std::uint16_t cell = 0; // the cell the step works on
    std::int32_t x = 0;     // a slot, a text, a number, a count, an argument, an error code
};

// A variable the statement names: the node it was last found at, valid while the store has
// removed nothing since; and its name, to find it again.
struct Slot {
    Variable* variable = nullptr;
    std::uint64_t removals = ~std::uint64_t{0};
};
struct SlotName {
    std::string name;
    std::uint32_t hash = 0;
};

// One argument of a variable-count call: its steps, and what follows it.
enum class After : std::uint8_t { Comma, Close, Other };
struct Argument {
    std::uint32_t begin = 0; // its steps, on cells of their own from the work slot on
    After after = After::Other;
};

struct Form {
    std::vector<Step> steps;   // the statement's, with each argument's inside, each ending with End
    std::vector<Slot> slots;
    std::vector<SlotName> names; // of the slots
    std::vector<std::string> texts;
    std::vector<Argument> arguments;
    std::uint32_t cells = 1;   // the cells a frame needs
    bool execute = false;      // the statement began with "execute": its error gets that box
    bool calls = false;        // it calls a function or yields: another run may start meanwhile
};

} // namespace script
