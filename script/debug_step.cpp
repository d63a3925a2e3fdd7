/*
 * Builds the texts of the stepping dialog from the interpreter's debug state and turns the user's
 * answer into going on, running freely or stopping. debug_step fills a view through debug_view,
 * and that view carries a callback into show_var, so variables are looked up while the dialog is
 * open. The last statement shown is the one the executor stored after the previous step was
 * accepted.
 */
#include "script/debug_step.h"

#include "script/bounded_text.h"
#include "script/compiler.h"
#include "script/interpreter.h"

namespace script {
namespace {

constexpr std::size_t JumpScanLimit = 249;
constexpr std::size_t ValueLineLimit = 1280;

// Jump lines carry binary offsets; the dialog shows a word in their place.
std::string mask_jumps(std::string text)
{
    // A marker is replaced only when it starts before offset 249. The word is as long as the
    // marker with its offsets, so a whole jump keeps the text's length, and one cut short at the
    // end is replaced as far as it goes.
    for (std::size_t i = 0; i < std::min(text.size(), JumpScanLimit);) {
        if (static_cast<unsigned char>(text[i]) == JumpMarker) {
            text.replace(i, 5, JumpWord);
            i += 6;
        } else {
            ++i;
        }
    }
    return text;
}

} // namespace

platform::DebugView debug_view(Interpreter& in, std::string_view next_line)
{
    platform::DebugView view;
    view.last_statement = mask_jumps(in.debug.last_statement.empty() ? "*** Debug Initialized ***" : in.debug.last_statement);
    const Value& kept = in.debug.kept_result;
    std::string value = "VALUE=> ";
    value += kept.has_string() ? "\"" + kept.text + "\"" : decimal(kept.integer);
    // The limit counts the eight characters of the label too, so at most 1272 characters of the
    // value remain, quotes included.
    view.value_line.assign(value.substr(0, ValueLineLimit));
    if (in.debug.kept_error != err::None) view.error_line = "ERROR SUPRESSED =>" + std::to_string(in.debug.kept_error);
    view.next_statement = mask_jumps(std::string(next_line));
    // The callback holds a reference to the interpreter, so the view must not outlive it.
    view.show_var = [&in](std::string_view typed) { return show_var(in, typed); };
    return view;
}

std::string show_var(Interpreter& in, std::string_view typed)
{
    typed = bounded(typed, LineCapacity);
    // Cutting at the first "=" or space lets the field's own output be looked up again: total =
    // "7" gives total. With neither present, the whole text is the name.
    const std::string_view name = typed.substr(0, typed.find_first_of("= "));
    std::string shown(name);
    if (auto text = variable_text(in, name))
        shown += " = \"" + *text + "\"";
    else
        shown += " = ??? Unknown Variable";
    return std::string(bounded(shown, LineCapacity));
}

bool debug_step(Interpreter& in, std::string_view next_line)
{
    platform::DebugView view = debug_view(in, next_line);
    if (in.debug.kept_error != err::None) in.svc.dialogs.beep();
    // The former input state is restored only when the run goes on; after Cancel input stays
    // enabled.
    const bool was_on = in.svc.input.enable(true);
    const platform::DebugAnswer answer = in.svc.dialogs.debug_step(view, in.debug.rect);
    if (answer == platform::DebugAnswer::Cancel) return false;
    if (answer == platform::DebugAnswer::Run) in.flags.debug = false;
    in.svc.input.enable(was_on);
    return true;
}

} // namespace script
