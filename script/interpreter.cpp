/*
 * Builds the interpreter state and lets other code set and read script variables by name; running
 * out of memory while setting one shows only in the last error code.
 */
#include "script/interpreter.h"

#include "script/workspace.h"

#include <new>

namespace script {

Interpreter::Interpreter(platform::Services services, const Catalogue& functions)
    : svc(services), catalogue(&functions), work(std::make_unique<Workspace>())
{
}

// Defined here because Workspace must be a complete type where the unique_ptr deletes it.
Interpreter::~Interpreter() = default;

void begin_menu_command(Interpreter& in)
{
    in.flags.reset();
    set_variable(in, "LastError", {}, 0, vflag::Integer);
}

void set_variable(Interpreter& in, std::string_view name, std::string_view text, std::int32_t integer, std::uint16_t type)
{
    if (type != vflag::Integer && type != vflag::String) return;
    Variable* v = in.vars.find_or_create(name);
    if (!v) {
        in.last_error = err::NoVariableMemory;
        return;
    }
    // The text goes first: if its allocation throws, the integer and type still hold their earlier
    // values.
    try {
        v->text.assign(type == vflag::String ? text : std::string_view{});
    } catch (const std::bad_alloc&) {
        in.last_error = err::NoStringMemory;
        return;
    }
    v->integer = integer;
    v->type = type;
}

std::optional<std::string> variable_text(Interpreter& in, std::string_view name)
{
    auto text = text_of(in.vars.find(name));
    in.last_error = err::None;
    return text;
}

bool input_on_for_box(Interpreter& in) { return in.svc.input.enable(true); }

} // namespace script
