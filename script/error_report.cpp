/*
 * Shows errors in message boxes, noting an error with the dialogs before its box opens. error_box
 * only informs, while script_error_report also publishes the code to the script and decides from
 * the error mode and class whether the run goes on.
 */
#include "script/error_report.h"

#include "script/bounded_text.h"
#include "script/interpreter.h"
#include "script/messages.h"

namespace script {

int error_box(platform::Dialogs& dialogs, platform::Owner owner, int message_number, int line)
{
    const std::string text = msg::load(message_number);
    dialogs.note_error({message_number, text, line, platform::ErrorEffect::Stops});
    return dialogs.message_box(owner, bounded(text, LineCapacity), msg::ErrorBoxCaption, platform::mb::Ok);
}

bool script_error_report(Interpreter& in, int text_number, int code, err::Class cls)
{
    // Set ahead of the early return, so a script with errors off can still read the code of a
    // minor error it passed over.
    set_variable(in, "LastError", {}, code, vflag::Integer);
    const bool severe = cls == err::Class::Severe;
    if (in.flags.error_mode == ErrorOff && cls == err::Class::Minor) return true;

    // A smaller number leaves the buffer alone, which is how text number 1 shows the line put
    // there beforehand.
    if (text_number >= 100) in.run.report_text.assign(bounded(msg::load(text_number), ReportCapacity));
    std::string caption;
    if (code >= 100) caption.assign(bounded(msg::load(code), ReportCapacity));

    const bool was_on = in.svc.input.enable(true);
    // A stop box has only OK, and its answer changes nothing.
    const bool stop_box = in.flags.error_mode == ErrorCancel || severe;
    const unsigned style = stop_box ? (platform::mb::Ok | platform::mb::IconHand)
                                    : (platform::mb::OkCancel | platform::mb::IconExclamation);
    in.svc.dialogs.note_error({code, msg::load(code), 0,
                               stop_box ? platform::ErrorEffect::Stops : platform::ErrorEffect::StopsOnCancel});
    const int answer = in.svc.dialogs.message_box(platform::Owner::MainWindow, in.run.report_text, caption, style);
    // Stopping keeps the error code and leaves input enabled; going on clears the code and
    // restores the input state.
    if (stop_box || answer == platform::button::Cancel) return false;
    in.last_error = err::None;
    in.svc.input.enable(was_on);
    return true;
}

} // namespace script
