#include "script/compact_line.h"

#include "script/dispatcher.h"
#include "script/evaluator.h"
#include "script/interpreter.h"
#include "script/symbol_table.h"
#include "script/tokenizer.h"
#include "script/error_codes.h"

namespace script {
namespace {

// A token as the tokenizer would read it, without finding or creating any variable.
struct PlainToken {
    TokenKind kind = TokenKind::End;
    int id = -1;
    std::string text; // name, digits or the string literal's characters
};

// The tokens of the line from pos up to and including the end token, read by the rules of
// next_token; false where the tokenizer would fail.
bool read_tokens(std::string_view line, std::size_t pos, std::vector<PlainToken>& out)
{
    const std::size_t n = line.size();
    for (;;) {
        while (pos < n && is_blank(line[pos])) ++pos;
        PlainToken t;
        if (pos == n || line[pos] == ';' || line[pos] == '\0') {
            out.push_back(std::move(t));
            return true;
        }
        const char c = line[pos];
        if (is_digit(c)) {
            const std::size_t start = pos;
            while (pos < n && is_digit(line[pos])) ++pos;
            t.kind = TokenKind::Number;
            t.text.assign(line.substr(start, pos - start));
        } else if (is_letter(c) || c == '@') {
            const std::size_t start = pos;
            while (pos < n && is_name_char(line[pos])) {
                if (pos - start == MaxNameLength) return false; // 3054 where it is read
                ++pos;
            }
            const std::string_view name = line.substr(start, pos - start);
            t.id = match_identifier(name);
            t.kind = t.id >= 0 ? TokenKind::Keyword : TokenKind::Name;
            t.text.assign(name);
        } else if (const int id = match_operator(line.substr(pos)); id >= 0) {
            t.kind = TokenKind::Keyword;
            t.id = id;
            pos += symbol(id).name_length;
        } else if (is_quote(c)) {
            const char quote = line[pos++];
            t.kind = TokenKind::String;
            while (pos < n) {
                const char ch = line[pos++];
                if (ch == quote) {
                    if (pos < n && line[pos] == quote) {
                        t.text.push_back(quote);
                        ++pos;
                        continue;
                    }
                    break;
                }
                t.text.push_back(ch);
            }
        } else {
            return false; // 3055 where it is read
        }
        out.push_back(std::move(t));
    }
}

using Op = CompactLine::Op;

// The most operands the integer way holds at once.
constexpr std::size_t MaxIntegerDepth = 32;

// Follows the evaluator's descent over the tokens and writes down what it would do, in its
// order. Every construct the compact form does not cover, and every error the syntax alone
// decides, makes the line ineligible.
class Compiler {
public:
    explicit Compiler(const std::vector<PlainToken>& tokens) : m_t(tokens) {}

    std::optional<CompactLine> statement()
    {
        meet(0);
        const PlainToken& first = cur();
        if (first.kind == TokenKind::String && first.text.empty()) return std::nullopt;
        if (first.kind == TokenKind::Keyword && symbol(first.id).kind == SymbolKind::Statement) return std::nullopt;
        evaluate_statement();
        if (!m_ok || cur().kind != TokenKind::End) return std::nullopt;
        return std::move(m_out);
    }

private:
    const PlainToken& cur() const { return m_t[m_k]; }
    bool is(int id) const { return cur().kind == TokenKind::Keyword && cur().id == id; }

    std::uint16_t slot_of(const std::string& name)
    {
        for (std::size_t i = 0; i < m_out.slots.size(); ++i)
            if (m_out.slots[i].name == name) return static_cast<std::uint16_t>(i);
        m_out.slots.push_back({name, nullptr});
        return static_cast<std::uint16_t>(m_out.slots.size() - 1);
    }

    // The tokenizer reads token i for the first time: a name is found or created there.
    void meet(std::size_t i)
    {
        if (i < m_met) return;
        m_met = i + 1;
        if (m_t[i].kind != TokenKind::Name) return;
        const std::size_t before = m_out.slots.size();
        const std::uint16_t slot = slot_of(m_t[i].text);
        if (m_out.slots.size() > before) emit({Op::Touch, 0, slot, 0});
    }
    // next_token: the end token stays the current one.
    void next()
    {
        if (cur().kind != TokenKind::End) ++m_k;
        meet(m_k);
    }
    void emit(CompactLine::Step step) { m_out.steps.push_back(step); }
    // An operand: the first one outside any call's arguments is the statement result itself.
    void push(CompactLine::Step step)
    {
        step.result = m_depth == 0 && m_arguments == 0;
        emit(step);
        m_out.depth = std::max(m_out.depth, ++m_depth);
    }
    void refuse() { m_ok = false; }

    void evaluate_statement()
    {
        if (cur().kind == TokenKind::Name) {
            const std::size_t name = m_k;
            next();
            if (is(sym::Assign)) {
                next();
                level7();
                climb(1);
                if (!m_ok || cur().kind != TokenKind::End) return refuse();
                emit({Op::Assign, 0, slot_of(m_t[name].text), 0});
                return;
            }
            m_k = name; // the name is the current token again
        }
        level7();
        climb(1);
    }

    void level7()
    {
        if (!m_ok) return;
        if (cur().kind == TokenKind::Keyword) {
            const SymbolRow& row = symbol(cur().id);
            if (row.kind == SymbolKind::UnaryOperator) {
                const int op = cur().id;
                next();
                primary();
                emit({Op::Unary, static_cast<std::uint8_t>(op), 0, 0});
                return;
            }
            if (row.kind == SymbolKind::Function) return call();
            if (row.kind == SymbolKind::Special) return refuse();
        }
        primary();
    }

    // function-call: name "(" [ statement { "," statement } ] ")", as call_function reads it;
    // the arguments are operands of their own, the result takes the place of the first.
    void call()
    {
        const SymbolRow& row = symbol(cur().id);
        if (row.arity == VariableArity || row.arity > 5) return refuse();
        const int n = row.arity;
        next();
        if (!is(sym::LParen)) return refuse();
        next();
        const bool result = m_depth == 0 && m_arguments == 0;
        ++m_arguments;
        for (int i = 1; i <= n && m_ok; ++i) {
            if (i > 1) next();
            evaluate_statement();
            if (m_ok && i < n && !is(sym::Comma)) refuse();
        }
        --m_arguments;
        if (!m_ok || !is(sym::RParen)) return refuse();
        CompactLine::Step step{Op::Call, row.id, static_cast<std::uint16_t>(n), 0};
        step.result = result;
        emit(step);
        m_depth = m_depth - static_cast<std::size_t>(n) + 1;
        m_out.depth = std::max(m_out.depth, m_depth);
        next();
    }

    void climb(int min_level)
    {
        while (m_ok) {
            const int level = cur().kind == TokenKind::Keyword ? binary_level(cur().id) : 0;
            if (level == 0 || level < min_level) break;
            const int op = cur().id;
            next();
            level7();
            climb(level + 1);
            emit({Op::Binary, static_cast<std::uint8_t>(op), 0, 0});
            --m_depth;
        }
        if (min_level <= 3 && is(sym::Assign)) refuse(); // 3073
    }

    void primary()
    {
        if (!m_ok) return;
        const PlainToken& t = cur();
        switch (t.kind) {
        case TokenKind::Keyword:
            if (t.id == sym::LParen) {
                next();
                evaluate_statement();
                if (!m_ok || !is(sym::RParen)) return refuse();
                return next();
            }
            if (symbol(t.id).kind != SymbolKind::Constant) return refuse();
            push({Op::PushInteger, 0, 0, static_cast<std::int32_t>(symbol(t.id).arity)});
            return next();
        case TokenKind::Name: push({Op::Read, 0, slot_of(t.text), 0}); return next();
        case TokenKind::Number: {
            std::int32_t n = 0;
            digits_to_integer(t.text, n);
            push({Op::PushInteger, 0, 0, n});
            return next();
        }
        case TokenKind::String:
            m_out.strings.push_back(t.text);
            push({Op::PushString, 0, static_cast<std::uint16_t>(m_out.strings.size() - 1), 0});
            return next();
        case TokenKind::End: return refuse();
        }
    }

    const std::vector<PlainToken>& m_t;
    std::size_t m_k = 0;
    std::size_t m_met = 0;
    std::size_t m_depth = 0;
    int m_arguments = 0; // calls whose arguments are being read
    bool m_ok = true;
    CompactLine m_out;
};

} // namespace

std::optional<CompactLine> compile_line(std::string_view line, std::size_t pos)
{
    std::vector<PlainToken> tokens;
    if (!read_tokens(line, pos, tokens)) return std::nullopt;
    std::optional<CompactLine> out = Compiler(tokens).statement();
    // Slot and string numbers are 16 bits wide; a line of 256 characters never comes near.
    if (out && (out->slots.size() > 0xFFFF || out->strings.size() > 0xFFFF || out->depth == 0)) return std::nullopt;
    if (out) {
        out->integers_only = out->depth <= MaxIntegerDepth;
        for (const CompactLine::Step& step : out->steps)
            if (step.op == Op::Call || step.op == Op::PushString) out->integers_only = false;
        if (out->integers_only)
            for (const CompactLine::Step& step : out->steps)
                if (step.op != Op::Touch) out->integer_steps.push_back(step);
        // name = operand op operand: four steps besides the first meetings of names.
        const auto& steps = out->steps;
        std::size_t found = 0;
        for (std::size_t i = 0; i < steps.size() && found <= 4; ++i)
            if (steps[i].op != Op::Touch && found++ < 4) out->simple_steps[found - 1] = static_cast<std::uint16_t>(i);
        auto operand = [&](std::size_t k) {
            const Op op = steps[out->simple_steps[k]].op;
            return op == Op::Read || op == Op::PushInteger;
        };
        out->simple = out->integers_only && found == 4 && operand(0) && operand(1) &&
                      steps[out->simple_steps[2]].op == Op::Binary && steps[out->simple_steps[3]].op == Op::Assign &&
                      steps[out->simple_steps[0]].result;
    }
    return out;
}

namespace {

// The integer of an operand step of the integer way; false for a variable that holds no plain
// integer.
inline bool integer_operand(const CompactLine& line, const CompactLine::Step& step, std::int32_t& out)
{
    if (step.op == Op::PushInteger) {
        out = step.number;
        return true;
    }
    const Variable* v = line.slots[step.slot].variable;
    if (v->type != vflag::Integer) return false;
    out = v->integer;
    return true;
}

} // namespace

bool run_compact_integers(Interpreter& in, const CompactLine& line, Value& result)
{
    if (!line.integers_only || !line.found || in.vars.removals() != line.removals) return false;
    if (line.simple) {
        const CompactLine::Step* s = line.steps.data();
        const std::uint16_t* k = line.simple_steps;
        std::int32_t x = 0, y = 0, r = 0;
        if (!integer_operand(line, s[k[0]], x) || !integer_operand(line, s[k[1]], y) ||
            !integer_operation(s[k[2]].id, x, y, r))
            return false;
        Variable* target = line.slots[s[k[3]].slot].variable;
        target->integer = r;
        target->type = vflag::Integer;
        target->text.clear();
        result.set_integer(r);
        return true;
    }
    std::int32_t stack[MaxIntegerDepth];
    std::size_t n = 0;
    bool written = false;
    Variable* target = nullptr;
    // Nothing is changed before the last step: giving up on the way leaves everything as it was.
    // The slots are found, so the first meetings of names have nothing to do.
    for (const CompactLine::Step& step : line.integer_steps) {
        switch (step.op) {
        case Op::Touch: break;
        case Op::Read: {
            const Variable* v = line.slots[step.slot].variable;
            if (v->type != vflag::Integer) return false;
            stack[n++] = v->integer;
            written = written || step.result;
            break;
        }
        case Op::PushInteger:
            stack[n++] = step.number;
            written = written || step.result;
            break;
        case Op::Unary:
            if (!unary_operation(step.id, stack[n - 1])) return false;
            break;
        case Op::Binary:
            if (!integer_operation(step.id, stack[n - 2], stack[n - 1], stack[n - 2])) return false;
            --n;
            break;
        case Op::Assign: target = line.slots[step.slot].variable; break;
        case Op::PushString:
        case Op::Call: return false;
        }
    }
    if (target) {
        target->integer = stack[0];
        target->type = vflag::Integer;
        target->text.clear();
    }
    if (written) result.set_integer(stack[0]);
    return true;
}

bool run_compact(Interpreter& in, CompactLine& line, Value& result)
{
    std::vector<Value>& stack = in.line_cache.stack;
    if (stack.size() < line.depth) stack.resize(line.depth);
    // The first time, and after a "drop" (a slot may point at a removed variable), each slot
    // is found or created again where its name is met, as the tokenizer would.
    const bool stale = !line.found || in.vars.removals() != line.removals;
    std::size_t n = 0;
    bool ok = true, written = false;
    for (const CompactLine::Step& step : line.steps) {
        switch (step.op) {
        case Op::Touch:
            if (stale) {
                CompactLine::Slot& slot = line.slots[step.slot];
                slot.variable = in.vars.find_or_create(slot.name);
                if (!slot.variable) ok = fail(in, err::NoVariableMemory);
            }
            break;
        case Op::Read: {
            const Variable* v = line.slots[step.slot].variable;
            if (!v) ok = fail(in, err::UndefinedVariable);
            else if (v->type == 0) ok = fail(in, err::UninitializedVariable);
            else {
                read(*v, stack[n++]);
                written = written || step.result;
            }
            break;
        }
        case Op::PushInteger:
            stack[n++].set_integer(step.number);
            written = written || step.result;
            break;
        case Op::PushString:
            stack[n++].set_string(line.strings[step.slot]);
            written = written || step.result;
            break;
        case Op::Call: {
            // Fresh argument slots, as call_function gives them; the result replaces the
            // arguments on the stack.
            Slots slots;
            for (Value& s : slots) s.flags = 0;
            const std::size_t count = step.slot, base = n - count;
            for (std::size_t k = 1; k <= count; ++k) slots[k] = std::move(stack[base + k - 1]);
            const SymbolRow& row = symbol(step.id);
            dispatch(in, step.id, stack[base], slots, false, static_cast<int>(count), row.string_mask);
            n = base + 1;
            written = written || step.result;
            if (in.last_error != err::None) ok = false;
            break;
        }
        case Op::Unary: ok = apply_unary(in, step.id, stack[n - 1]); break;
        case Op::Binary: {
            // Two integers take the short way; everything else, and every failure, goes
            // through the evaluator's own operators.
            Value& left = stack[n - 2];
            const Value& right = stack[n - 1];
            std::int32_t r = 0;
            if (left.has_integer() && right.has_integer() && integer_operation(step.id, left.integer, right.integer, r))
                left.set_integer(r);
            else
                ok = apply_binary(in, step.id, left, stack[n - 1]);
            --n;
            break;
        }
        case Op::Assign: assign(*line.slots[step.slot].variable, stack[0]); break;
        }
        if (!ok) break;
    }
    if (ok && stale) {
        line.found = true;
        line.removals = in.vars.removals();
    }
    // The first operand is the statement result, as the evaluator builds it in place.
    if (written) result = std::move(stack[0]);
    return ok;
}

} // namespace script
