#include "script/executor.h"

#include "script/bounded_text.h"
#include "script/compiler.h"
#include "script/debug_step.h"
#include "script/error_report.h"
#include "script/messages.h"
#include "script/step_loop.h"

namespace script {
namespace steps {

// Finds the variable of a slot again, or makes it, where the statement meets its name.
Variable* resolve(Interpreter& in, Form& form, std::int32_t x, std::uint64_t removals)
{
    Slot& slot = form.slots[static_cast<std::size_t>(x)];
    const SlotName& name = form.names[static_cast<std::size_t>(x)];
    slot.variable = in.vars.find_or_create(name.name, name.hash);
    if (!slot.variable) {
        failed(in, err::NoVariableMemory);
        return nullptr;
    }
    slot.removals = removals;
    return slot.variable;
}

bool binary_slow(Interpreter& in, const Step& s, Value* frame)
{
    return apply_binary(s.id, frame[s.cell], frame[s.cell + 1], in.last_error);
}

namespace {

// One run of a form's argument steps.
struct Exec {
    Interpreter& in;
    Form& form;
};

bool run_arguments(Exec& e, const Step* p, Value* frame);

// The arguments of a variable-count call, run on the cells from the work slot on.
class Arguments final : public ArgumentReader {
public:
    Arguments(Exec& e, std::int32_t first, Value* slot)
        : m_e(e), m_first(static_cast<std::size_t>(first)), m_next(m_first), m_slot(slot)
    {
    }

    bool next(After& after) override
    {
        // A function reads no further than the argument before ")".
        if (m_done) return failed(m_e.in, err::IllegalSyntax);
        const Argument& a = m_e.form.arguments[m_next];
        const Step* steps = m_e.form.steps.data();
        if (!run_arguments(m_e, steps + a.begin, m_slot)) return false;
        after = a.after;
        if (a.after == After::Comma)
            ++m_next;
        else
            m_done = true;
        return true;
    }

    void rewind() override
    {
        m_next = m_first;
        m_done = false;
    }

private:
    Exec& m_e;
    std::size_t m_first, m_next;
    Value* m_slot;
    bool m_done = false;
};

// The arguments' steps run when the function asks for them, apart from the statement's own.
bool run_arguments(Exec& e, const Step* p, Value* frame)
{
    std::size_t no_jump = 0; // a jump line is a statement of its own
    return run_steps(e.in, e.form, p, frame, no_jump);
}

} // namespace

// A variable-count call: the function reads its arguments from the work slot on.
bool call_variable(Interpreter& in, Form& form, const Step& s, Value* frame)
{
    Exec e{in, form};
    Arguments arguments(e, s.x, frame + s.cell + 1);
    dispatch_variable(in, s.id, frame[s.cell], frame + s.cell + 1, arguments);
    return in.last_error == err::None;
}

// "execute": an error of its statement shows the "EXECUTE::" box instead of the script error
// report. OK clears it and goes on; Cancel stops the run with 9013.
bool execute_box(Interpreter& in, std::string_view line)
{
    const err::Code code = in.last_error;
    if (code < 1 || err::is_stop(code)) return false;
    const std::string caption(bounded("EXECUTE::" + msg::load(code), LineCapacity));
    const bool was_on = in.svc.input.enable(true);
    in.svc.dialogs.note_error({code, msg::load(code), 0, platform::ErrorEffect::StopsOnCancel});
    const int answer = in.svc.dialogs.message_box(platform::Owner::MainWindow, bounded(line, ReportCapacity), caption,
                                                  platform::mb::OkCancel | platform::mb::IconExclamation);
    if (answer == platform::button::Ok) {
        in.last_error = err::None;
        in.svc.input.enable(was_on);
        return true;
    }
    in.last_error = err::ExecuteCancelled;
    return false;
}

// Before the line, while stepping is on: false when the user cancelled the run.
bool step_before(Interpreter& in, std::string_view line)
{
    if (!debug_step(in, line)) {
        in.debug.kept_result.reset();
        return false;
    }
    in.debug.last_statement.assign(line);
    return true;
}

bool report(Interpreter& in, std::string_view line, err::Code code)
{
    if (err::is_stop(code)) return false;
    in.run.report_text.assign(bounded(line, ReportCapacity));
    return script_error_report(in, ReportBufferText, code, err::class_of(code));
}

} // namespace steps

bool execute_form(Interpreter& in, std::vector<Value>& frame, std::string_view line, Form& form, std::size_t& read_pos)
{
    return steps::execute_line_form(in, frame, line, form, read_pos);
}

err::Code run_statement(Interpreter& in, std::string_view statement, Value& out)
{
    Form form;
    compile(statement, 0, form);
    std::vector<Value> frame(form.cells);
    std::size_t read_pos = 0;
    in.last_error = err::None;
    steps::run_form(in, form, frame.data(), statement, read_pos);
    if (!frame[0].has_string()) frame[0].text.clear();
    out = std::move(frame[0]);
    return in.last_error;
}

} // namespace script
