// The interpreter state of a program: one object, owned by the program, holding the variables,
// the run flags, the last error code, what the debug dialog shows and the line runner's state.
#pragma once
#include "platform/services.h"
#include "script/function_data.h"
#include "script/intl_settings.h"
#include "script/value.h"
#include "script/variable_store.h"
#include "script/error_codes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// What the debug dialog shows: the line before, its result and its error code, and where the
// dialog stood when it last closed.
struct DebugView {
    Value kept_result;
    err::Code kept_error = err::None;
    std::string last_statement;
    platform::DialogRect rect;
};

// The runs under way (a run inside a waiting function's messages is a second one): how deep,
// the block of the innermost and its read position (just after the line being run, or where
// its jump goes), for a report that says where it is; and the text buffer of the script error
// report (the failing line, cut to 60 characters).
struct RunState {
    int depth = 0;
    std::string_view block;
    std::size_t read_pos = 0;
    std::string report_text;
};

// What a test or a fuzz target sets.
struct TestOptions {
    // Nonzero: a run sets the cancel request once it has run this many lines, so that a
    // block looping through jump lines stops after a fixed amount of work.
    std::uint64_t cancel_after_lines = 0;
};

// The compiled forms, the lines of the last block that jumped and the frames forms run on:
// the line runner's own, seen by nothing else.
struct Workspace;

struct Interpreter {
    Interpreter(platform::Services services, const Catalogue& functions);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // What the built-in functions work with: the platform, the catalogue, the variables, the
    // run flags, the last error code, the international settings and the random state.
    platform::Services svc;
    const Catalogue* catalogue;
    VariableStore vars;
    RunFlags flags;
    err::Code last_error = err::None;
    IntlSettings intl;
    std::uint32_t random_state = 0;
    int windows_major = 3;
    int windows_minor = 10;
    // What the functions above the interpreter keep for the program (the directory browser's
    // listing in NewLark), owned by the program; none in a program without a browser.
    FunctionData* function_data = nullptr;

    // The line runner's.
    RunState run;
    DebugView debug;
    TestOptions test;
    std::unique_ptr<Workspace> work;

    bool running() const { return run.depth > 0; }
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

// Runs one line from a position (after a ":" word), as the line runner does; false to stop
// the run.
bool execute_line(Interpreter& in, std::string_view line, std::size_t pos);

// Lets the platform dispatch waiting messages until none is left or a cancel is requested.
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
