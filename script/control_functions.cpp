/*
 * Built-in functions that read argument cells from the call and act on the interpreter; the four
 * that change a setting give its earlier state as their result.
 */
#include "script/control_functions.h"

#include "script/interpreter.h"
#include "script/symbol_table.h"
#include "script/messages.h"

namespace script {

void fn_debug(Interpreter& in, Call& c)
{
    // The old flag goes into the result first, since the next line overwrites it.
    c.result.set_integer(in.flags.debug ? 1 : 0);
    in.flags.debug = c.num(1) != 0;
}

void fn_exclusive(Interpreter& in, Call& c)
{
    c.result.set_integer(in.flags.exclusive ? 1 : 0);
    in.flags.exclusive = c.num(1) != 0;
}

void fn_error(Interpreter& in, Call& c)
{
    c.result.set_integer(in.flags.error_mode);
    const std::int32_t mode = c.num(1);
    // Any number but 0 and 1, negatives included, selects ErrorNotify.
    in.flags.error_mode = mode == 0 ? ErrorOff : mode == 1 ? ErrorCancel : ErrorNotify;
}

void fn_ignoreinput(Interpreter& in, Call& c)
{
    // The sense is inverted both ways: ignoreinput(1) disables input and gives 0 if it was enabled
    // before.
    const bool was_on = in.svc.input.enable(c.num(1) == 0);
    c.result.set_integer(was_on ? 0 : 1);
}

void fn_terminate(Interpreter& in, Call& c)
{
    // A zero condition leaves the result and the error code untouched.
    if (c.num(1) == 0) return;
    const std::string& title = c.str(2);
    const std::string& text = c.str(3);
    // One non-empty text is enough for the box; the other gets its default message. With both
    // empty, the error is still set below.
    if (!title.empty() || !text.empty()) {
        const bool was_on = input_on_for_box(in);
        in.svc.dialogs.message_box(platform::Owner::MainWindow,
                                   text.empty() ? msg::load(msg::FailedValidityCheck) : text,
                                   title.empty() ? msg::load(msg::MenuTerminated) : title, platform::mb::Ok);
        in.svc.input.enable(was_on);
    }
    in.last_error = err::Terminated;
}

void fn_winversion(Interpreter& in, Call& c)
{
    c.result.set_integer(c.num(1) != 0 ? in.windows_major : in.windows_minor);
}

} // namespace script
