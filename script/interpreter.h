// The interpreter state of NewLark: one object, owned by the program, holding the tokenizer,
// the line buffers, the run flags, the variables and the last error code.
#pragma once
#include "platform/services.h"
#include "script/compact_line.h"
#include "script/function_data.h"
#include "script/intl_settings.h"
#include "script/tokenizer.h"
#include "script/value.h"
#include "script/variable_store.h"
#include "script/error_codes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace script {

class Catalogue;

enum ErrorMode : int { ErrorOff = 0, ErrorCancel = 1, ErrorNotify = 2 };

struct RunFlags {
    bool debug = false;
    bool exclusive = false;
    int error_mode = ErrorCancel;
    // Set by the main window when another program asks to cancel the run, or by a runner's
    // timer; seen by the line runner before every line.
    std::atomic<bool> cancel_request = false;

    void reset()
    {
        debug = false;
        exclusive = false;
        error_mode = ErrorCancel;
        cancel_request = false;
    }
};

struct Interpreter {
    Interpreter(platform::Services services, const Catalogue& functions) : svc(services), catalogue(&functions) {}
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    platform::Services svc;
    // The built-in functions this program offers.
    const Catalogue* catalogue;
    VariableStore vars;
    Tokenizer tok;
    RunFlags flags;
    err::Code last_error = err::None;
    IntlSettings intl;
    std::uint32_t random_state = 0;
    int windows_major = 3;
    int windows_minor = 10;

    // The line runner: the command block, its read position, the line being run.
    std::string_view block;
    std::size_t read_pos = 0;
    std::string line;
    std::string substituted;
    bool running = false;
    // Nonzero: a run sets the cancel request once it has run this many lines, so that a
    // block looping through jump lines stops after a fixed amount of work (fuzzing, tests).
    std::uint64_t cancel_after_lines = 0;
    // The lines of the last block that jumped, and whether compact forms are used at all (a
    // test compares runs with and without them).
    LineCache line_cache;
    bool compact_forms = true;
    // Whether plain statements take the quick way (fast_statement) and lines that need no copy
    // are run where they stand in the block; a test compares runs with and without it.
    bool fast_statements = true;
    // The quick way's work space for calls, kept so that no line builds it afresh: argument
    // slots and a result for each level of nested calls, and the texts of the calls' results
    // that operands view until the line is done.
    static constexpr std::size_t QuickCallDepth = 4;
    std::array<std::array<Value, 6>, QuickCallDepth> quick_slots;
    std::array<Value, QuickCallDepth> quick_results;
    std::array<std::string, 8> quick_texts;
    bool jumped = false; // a jump line ran in this run

    // What the debug dialog shows: the previous line, its result and error code.
    Value kept_result;
    err::Code kept_error = err::None;
    std::string last_statement;
    platform::DialogRect debug_rect;

    // The text buffer of the script error report (the failing line, cut to 60 characters).
    std::string report_text;

    // What the functions above the interpreter keep for the program (the directory browser's
    // listing in NewLark), owned by the program; none in a program without a browser.
    FunctionData* function_data = nullptr;
};

// A step of the interpreter fails: the error code becomes the last error, and the step gives
// false, as every reading, evaluating and calling step reports a failure.
inline bool fail(Interpreter& in, err::Code code)
{
    in.last_error = code;
    return false;
}

// Resets the run flags and sets "LastError" to 0, as every menu command does before its run.
void begin_menu_command(Interpreter& in);

// Runs a command block line by line; false when a line stopped the run.
bool run_lines(Interpreter& in, std::string_view block);

// Runs one line from a position; false to stop the run.
bool execute_line(Interpreter& in, std::string_view line, std::size_t pos);

// Lets the platform dispatch waiting messages until none is left or a cancel is requested.
// Inline: the line runner calls it between every two lines.
inline void pump_messages(Interpreter& in)
{
    while (!in.flags.cancel_request && in.svc.pump.dispatch_one()) {
    }
}

// Sets a variable by name (the predefined variables); type is vflag::Integer or vflag::String.
void set_variable(Interpreter& in, std::string_view name, std::string_view text, std::int32_t integer,
                  std::uint16_t type);

// The text %name% gives; nothing when the variable is missing or has no value. Leaves the last
// error code at 0.
std::optional<std::string> variable_text(Interpreter& in, std::string_view name);

// Switches input on, returning the previous state, for a box or dialog of NewLark's.
bool input_on_for_box(Interpreter& in);

} // namespace script
