// The compact form of a command line: the statement of a line made only of names, numbers,
// strings, constants, operators, parentheses and calls of functions with a fixed number of
// arguments, turned once into a short list of steps that
// does exactly what reading and evaluating the line token by token does, in the same order:
// each variable is found or created where the tokenizer would meet its name, each operand is
// read and each operator applied where the evaluator would, and the first failing step fails
// the statement with the same error code. Lines with anything else (functions with a variable
// number of arguments, "drop" and "isdefined", statement words, errors the tokenizer or the
// syntax would raise) have no compact form and are read as before.
#pragma once
#include "script/substitution.h"
#include "script/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace script {

struct Interpreter;
struct Variable;

struct CompactLine {
    enum class Op : std::uint8_t { Touch, Read, PushInteger, PushString, Unary, Binary, Call, Assign };
    struct Step {
        Op op;
        std::uint8_t id = 0;     // the operator's or the function's symbol id
        std::uint16_t slot = 0;  // a variable slot, a string, or a call's argument count
        std::int32_t number = 0; // PushInteger
        // The step writes the statement result itself (not an argument of a call).
        bool result = false;
    };
    struct Slot {
        std::string name;
        Variable* variable = nullptr;
    };
    std::vector<Step> steps;
    std::vector<Slot> slots;
    std::vector<std::string> strings;
    std::size_t depth = 0;       // the most operands held at once
    // Only variables, numbers, constants and operators: the integer way may run it.
    bool integers_only = false;
    std::vector<Step> integer_steps; // its steps without the first meetings of names
    // The steps of "name = operand op operand" (operands a variable or a number), the most
    // common line of a loop, which the integer way runs without its step loop; -1 otherwise.
    bool simple = false;
    std::uint16_t simple_steps[4] = {}; // the four steps other than the first meetings of names
    bool found = false;          // whether the slots point at their variables
    std::uint64_t removals = 0;  // the store's removal count when they were found
};

// One line of a command block as the line runner read it, with what it learned about it.
struct CachedLine {
    std::size_t next_pos = 0; // the read position after the line
    std::string text;         // the line as read
    bool skipped = false;     // empty, or a comment
    bool substituted = false; // holds a "%": substituted on every pass
    bool planned = false;     // whether plan has been worked out
    std::optional<SubstitutionPlan> plan;
    bool jump_by_reference = false; // the marker and one reference: "<marker>%name%"
    // The statement as last run: the line itself, or its last substituted text.
    bool prepared = false;
    std::string executed;          // the substituted text (lines with "%")
    std::size_t pos = 0;           // after the ":" word
    bool nothing_to_run = false;   // only a ":" word, or a comment after it
    bool jumps = false;            // a jump line
    std::optional<CompactLine> compact;
    unsigned changes = 0;          // how often the substituted text changed
    // The lines that followed this one, by falling through and by its jump.
    CachedLine* next = nullptr;
    std::size_t jump_pos = 0;
    CachedLine* jump_line = nullptr;
};

// The lines of one command block, kept while the block's bytes stay the same: from the first
// jump line a run takes, each line is read once and its compact form made the first time it
// runs. A block that never jumps runs every line once and keeps nothing.
struct LineCache {
    std::string block; // the bytes the lines were read from
    bool active = false;
    std::unordered_map<std::size_t, CachedLine> lines;
    std::vector<Value> stack; // the operands of compact forms

    void clear()
    {
        block.clear();
        active = false;
        lines.clear();
    }
};

// The compact form of the statement of a line from a position (after a ":" word), or nothing
// when the line needs the full reader. Creates no variable and reports no error.
std::optional<CompactLine> compile_line(std::string_view line, std::size_t pos);

// Runs a compact form into the statement result; false with the last error code set when a
// step fails, as reading the line would.
bool run_compact(Interpreter& in, CompactLine& line, Value& result);

// The integer way through a compact form whose slots are found and whose operands are all
// plain integers (no text, no call): runs it into the statement result and true; false, with
// nothing done, when run_compact must run it (a slot to find, an operand with a text or
// undefined, an operation that fails).
bool run_compact_integers(Interpreter& in, const CompactLine& line, Value& result);

} // namespace script
