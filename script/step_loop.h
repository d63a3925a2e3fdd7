// The executor's loop over the steps of a compiled form, and what the line executor does
// around a line, kept inline so that the line runner's own loop takes them in whole: one
// call for a block's lines instead of several for each line.
#pragma once
#include "script/dispatcher.h"
#include "script/form.h"
#include "script/interpreter.h"
#include "script/operators.h"
#include "script/symbol_table.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace script::steps {

// The frame's cells: a cell's text is meaningful only while its flags hold a string, so that
// putting an integer into a cell leaves the text's storage for the next string.
[[gnu::always_inline]] inline void put_integer(Value& cell, std::int32_t n)
{
    cell.integer = n;
    cell.flags = vflag::Integer;
}

[[gnu::always_inline]] inline void read_into(Value& cell, const Variable& v)
{
    cell.integer = v.integer;
    cell.flags = v.type;
    if (v.type & vflag::String) cell.text = v.text;
}

inline bool failed(Interpreter& in, err::Code code)
{
    in.last_error = code;
    return false;
}

// The steps taken out of the loop: rare, or too large to copy into it.
Variable* resolve(Interpreter& in, Form& form, std::int32_t x, std::uint64_t removals);
bool binary_slow(Interpreter& in, const Step& s, Value* frame);
bool call_variable(Interpreter& in, Form& form, const Step& s, Value* frame);
bool execute_box(Interpreter& in, std::string_view line);
bool step_before(Interpreter& in, std::string_view line);
bool report(Interpreter& in, std::string_view line, err::Code code);

// The operators with steps of their own, by their place in each family of steps.
struct Sum {
    static std::int32_t of(std::int64_t a, std::int64_t b) { return wrap(a + b); }
};
struct Difference {
    static std::int32_t of(std::int64_t a, std::int64_t b) { return wrap(a - b); }
};
struct Product {
    static std::int32_t of(std::int64_t a, std::int64_t b) { return wrap(a * b); }
};
struct Equal {
    static std::int32_t of(std::int32_t a, std::int32_t b) { return a == b; }
};
struct NotEqual {
    static std::int32_t of(std::int32_t a, std::int32_t b) { return a != b; }
};
struct Less {
    static std::int32_t of(std::int32_t a, std::int32_t b) { return a < b; }
};
struct LessEqual {
    static std::int32_t of(std::int32_t a, std::int32_t b) { return a <= b; }
};
struct Greater {
    static std::int32_t of(std::int32_t a, std::int32_t b) { return a > b; }
};
struct GreaterEqual {
    static std::int32_t of(std::int32_t a, std::int32_t b) { return a >= b; }
};

[[gnu::always_inline]] inline Variable* variable_of(Interpreter& in, Form& form, Slot* slots, std::int32_t x, std::uint64_t removals)
{
    const Slot& slot = slots[x];
    if (slot.removals != removals) [[unlikely]]
        return resolve(in, form, x, removals);
    return slot.variable;
}

// Two operands in cells: two integers give the operator's result at once; anything else
// converts.
template <typename F>
[[gnu::always_inline]] inline bool on_cells(Interpreter& in, const Step& s, Value* frame)
{
    Value& left = frame[s.cell];
    const Value& right = frame[s.cell + 1];
    if (left.flags & right.flags & vflag::Integer) [[likely]] {
        put_integer(left, F::of(left.integer, right.integer));
        return true;
    }
    return binary_slow(in, s, frame);
}

// The right operand a number: when the left one is no integer, the number goes into the
// cell after it and the operator converts.
template <typename F>
[[gnu::always_inline]] inline bool on_number(Interpreter& in, const Step& s, Value* frame)
{
    Value& left = frame[s.cell];
    if (left.flags & vflag::Integer) [[likely]] {
        put_integer(left, F::of(left.integer, s.x));
        return true;
    }
    put_integer(frame[s.cell + 1], s.x);
    return binary_slow(in, s, frame);
}

// The right operand a variable, met here: read into the cell after the left one when the
// two are not integers.
template <typename F>
[[gnu::always_inline]] inline bool on_variable(Interpreter& in, Form& form, const Step& s, Value* frame, Slot* slots, std::uint64_t removals)
{
    const Variable* v = variable_of(in, form, slots, s.x, removals);
    if (!v) return false;
    if (v->type == 0) return failed(in, err::UninitializedVariable);
    Value& left = frame[s.cell];
    if (left.flags & v->type & vflag::Integer) [[likely]] {
        put_integer(left, F::of(left.integer, v->integer));
        return true;
    }
    read_into(frame[s.cell + 1], *v);
    return binary_slow(in, s, frame);
}

template <typename F>
[[gnu::always_inline]] inline bool on_operand(Interpreter& in, const Step& s, Value* frame, F f)
{
    Value& v = frame[s.cell];
    if (v.flags & vflag::Integer) [[likely]] {
        put_integer(v, f(v.integer));
        return true;
    }
    return apply_unary(s.id, v, in.last_error);
}

// The steps from p to the End step on a frame; false with the last error code set when one
// fails, or without one for "exit".
[[gnu::always_inline]] inline bool run_steps(Interpreter& in, Form& form, const Step* p, Value* frame, std::size_t& jump)
{
    Slot* const slots = form.slots.data();
    // Only a call or "drop" removes variables; a slot found since the last removal holds.
    std::uint64_t removals = in.vars.removals();
    for (;; ++p) {
        const Step& s = *p;
        bool ok = true;
        switch (s.op) {
        case Op::Touch: ok = variable_of(in, form, slots, s.x, removals) != nullptr; break;
        case Op::Read: {
            const Variable* v = variable_of(in, form, slots, s.x, removals);
            if (!v) return false;
            if (v->type == 0) return failed(in, err::UninitializedVariable);
            read_into(frame[s.cell], *v);
            break;
        }
        case Op::Integer: put_integer(frame[s.cell], s.x); break;
        case Op::Text: frame[s.cell].set_string(form.texts[static_cast<std::size_t>(s.x)]); break;

        case Op::Plus: ok = on_operand(in, s, frame, [](std::int32_t n) { return n; }); break;
        case Op::Negate: ok = on_operand(in, s, frame, [](std::int32_t n) { return wrap(-static_cast<std::int64_t>(n)); }); break;
        case Op::Not: ok = on_operand(in, s, frame, [](std::int32_t n) { return n == 0 ? 1 : 0; }); break;
        case Op::Complement: ok = on_operand(in, s, frame, [](std::int32_t n) { return ~n; }); break;

        case Op::Binary: {
            Value& left = frame[s.cell];
            const Value& right = frame[s.cell + 1];
            std::int32_t r = 0;
            if ((left.flags & right.flags & vflag::Integer) && integer_operation(s.id, left.integer, right.integer, r))
                put_integer(left, r);
            else
                ok = binary_slow(in, s, frame);
            break;
        }
        case Op::Add: ok = on_cells<Sum>(in, s, frame); break;
        case Op::Subtract: ok = on_cells<Difference>(in, s, frame); break;
        case Op::Multiply: ok = on_cells<Product>(in, s, frame); break;
        case Op::Equal: ok = on_cells<Equal>(in, s, frame); break;
        case Op::NotEqual: ok = on_cells<NotEqual>(in, s, frame); break;
        case Op::Less: ok = on_cells<Less>(in, s, frame); break;
        case Op::LessEqual: ok = on_cells<LessEqual>(in, s, frame); break;
        case Op::Greater: ok = on_cells<Greater>(in, s, frame); break;
        case Op::GreaterEqual: ok = on_cells<GreaterEqual>(in, s, frame); break;
        case Op::AddNumber: ok = on_number<Sum>(in, s, frame); break;
        case Op::SubtractNumber: ok = on_number<Difference>(in, s, frame); break;
        case Op::MultiplyNumber: ok = on_number<Product>(in, s, frame); break;
        case Op::EqualNumber: ok = on_number<Equal>(in, s, frame); break;
        case Op::NotEqualNumber: ok = on_number<NotEqual>(in, s, frame); break;
        case Op::LessNumber: ok = on_number<Less>(in, s, frame); break;
        case Op::LessEqualNumber: ok = on_number<LessEqual>(in, s, frame); break;
        case Op::GreaterNumber: ok = on_number<Greater>(in, s, frame); break;
        case Op::GreaterEqualNumber: ok = on_number<GreaterEqual>(in, s, frame); break;
        case Op::AddVariable: ok = on_variable<Sum>(in, form, s, frame, slots, removals); break;
        case Op::SubtractVariable: ok = on_variable<Difference>(in, form, s, frame, slots, removals); break;
        case Op::MultiplyVariable: ok = on_variable<Product>(in, form, s, frame, slots, removals); break;
        case Op::EqualVariable: ok = on_variable<Equal>(in, form, s, frame, slots, removals); break;
        case Op::NotEqualVariable: ok = on_variable<NotEqual>(in, form, s, frame, slots, removals); break;
        case Op::LessVariable: ok = on_variable<Less>(in, form, s, frame, slots, removals); break;
        case Op::LessEqualVariable: ok = on_variable<LessEqual>(in, form, s, frame, slots, removals); break;
        case Op::GreaterVariable: ok = on_variable<Greater>(in, form, s, frame, slots, removals); break;
        case Op::GreaterEqualVariable: ok = on_variable<GreaterEqual>(in, form, s, frame, slots, removals); break;

        case Op::Call:
            dispatch(in, s.id, frame[s.cell], frame + s.cell, s.x, symbol(s.id).string_mask);
            removals = in.vars.removals();
            ok = in.last_error == err::None;
            break;
        case Op::CallVariable:
            ok = call_variable(in, form, s, frame);
            removals = in.vars.removals();
            break;
        case Op::Drop: {
            Variable* v = variable_of(in, form, slots, s.x, removals);
            if (!v) return false;
            in.vars.remove(v);
            removals = in.vars.removals();
            break;
        }
        case Op::Defined: {
            const Variable* v = variable_of(in, form, slots, s.x, removals);
            if (!v) return false;
            put_integer(frame[s.cell], v->type != 0 ? 1 : 0);
            break;
        }

        case Op::Assign: {
            Variable* v = variable_of(in, form, slots, s.x, removals);
            if (!v) return false;
            assign(*v, frame[s.cell]);
            break;
        }
        case Op::Fail: return failed(in, static_cast<err::Code>(s.x));
        case Op::Beep: in.svc.dialogs.beep(); break;
        case Op::Yield: pump_messages(in); break;
        case Op::Exit: return false;
        case Op::Jump: jump = static_cast<std::size_t>(s.x); break;
        case Op::Skip: p += s.x; break;
        case Op::End: return true;
        default: __builtin_unreachable(); // the compiler writes no other step
        }
        if (!ok) [[unlikely]]
            return false;
    }
}

// Runs a form's statement into frame[0].
[[gnu::always_inline]] inline bool run_form(Interpreter& in, Form& form, Value* frame, std::string_view line, std::size_t& read_pos)
{
    const bool ok = run_steps(in, form, form.steps.data(), frame, read_pos);
    if (ok || !form.execute) return ok;
    return execute_box(in, line);
}

// The statement's result becomes the kept result; an integer takes no copy of a text.
[[gnu::always_inline]] inline void keep(Value& kept, Value& result)
{
    if (result.flags == vflag::Integer) {
        kept.integer = result.integer;
        kept.flags = vflag::Integer;
        if (!kept.text.empty()) kept.text.clear();
        return;
    }
    std::swap(kept, result);
}

// The line executor: one line from its form, as execute_form describes it, on a frame that
// has the form's cells.
[[gnu::always_inline]] inline bool execute_cells(Interpreter& in, Value* cells, std::string_view line, Form& form,
                                                 std::size_t& read_pos)
{
    DebugView& debug = in.debug;
    if (in.flags.debug) [[unlikely]] {
        if (!step_before(in, line)) return false;
    } else if (!debug.last_statement.empty()) {
        debug.last_statement.clear();
    }
    // A call may let a waiting message run another menu command, whose debug dialog shows
    // the kept result: it is the reset one until this line is done.
    if (form.calls) debug.kept_result.reset();
    put_integer(cells[0], 0);
    in.last_error = err::None;
    const bool ok = run_form(in, form, cells, line, read_pos);
    keep(debug.kept_result, cells[0]);
    const err::Code code = in.last_error;
    debug.kept_error = code;
    if (code == err::None) [[likely]]
        return ok;
    return report(in, line, code);
}


// The same on a frame that grows to the form's cells.
[[gnu::always_inline]] inline bool execute_line_form(Interpreter& in, std::vector<Value>& frame, std::string_view line, Form& form,
                                                     std::size_t& read_pos)
{
    if (frame.size() < form.cells) [[unlikely]]
        frame.resize(form.cells);
    return execute_cells(in, frame.data(), line, form, read_pos);
}

} // namespace script::steps
