#include "script/compiler.h"

#include "script/operators.h"
#include "script/symbol_table.h"
#include "script/tokenizer.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace script {
namespace {

// The operators with steps of their own, in the order of each family of steps; -1 for the
// others, which share the step Binary. "!=" and "<>" are one relation.
constexpr int own_operator(int id)
{
    switch (id) {
    case sym::Plus: return 0;
    case sym::Minus: return 1;
    case sym::Times: return 2;
    case sym::Equal: return 3;
    case sym::NotEqual:
    case sym::NotEqual2: return 4;
    case sym::Less: return 5;
    case sym::LessEqual: return 6;
    case sym::Greater: return 7;
    case sym::GreaterEqual: return 8;
    default: return -1;
    }
}

constexpr Op unary_op(int id)
{
    switch (id) {
    case sym::Minus: return Op::Negate;
    case sym::Not: return Op::Not;
    case sym::Complement: return Op::Complement;
    default: return Op::Plus;
    }
}

// The cells of the steps being written: the statement's, or one argument's of a variable-count
// call, each counted from its own first cell.
struct Code {
    std::uint16_t cell = 0; // the next free cell
    std::uint32_t cells = 1;
};

// A name token, kept while the reader looks one token ahead of it.
struct NameToken {
    std::size_t end = 0;
    std::int32_t slot = 0;
};

class Compiler {
public:
    Compiler(std::string_view line, std::size_t pos, Form& form) : m_line(line), m_pos(pos), m_form(form) {}

    // line: jump-line | statement
    void line()
    {
        Code code;
        m_code = &code;
        if (m_pos < m_line.size() && static_cast<unsigned char>(m_line[m_pos]) == JumpMarker)
            emit({Op::Jump, 0, 0, static_cast<std::int32_t>(jump_offset(m_line, m_pos))});
        else
            statement();
        emit({Op::End});
        m_form.cells = std::max(m_form.cells, code.cells);
    }

private:
    // --- reading -------------------------------------------------------------------------

    bool is(int id) const { return is_keyword(m_tok, id); }

    // The two-operand level of the current token: 1 to 6, or 0 for any other token.
    int level() const
    {
        return m_tok.kind == TokenKind::Keyword ? operator_levels[static_cast<std::size_t>(m_tok.id)] : 0;
    }

    // Reads the next token as the tokenizer would; a name's variable is met here. False when
    // the tokenizer fails: its error is the last step.
    [[gnu::always_inline]] bool next()
    {
        err::Code error = err::None;
        if (!read_token(m_line, m_pos, m_tok, error)) return fail(error);
        m_pos = m_tok.end;
        if (m_tok.kind == TokenKind::Name) {
            m_slot = slot_of(m_tok.text, m_tok.hash);
            touch(m_slot);
        }
        return true;
    }

    std::int32_t slot_of(std::string_view name, std::uint32_t hash)
    {
        std::vector<SlotName>& names = m_form.names;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].hash == hash && names[i].name == name) return static_cast<std::int32_t>(i);
        names.push_back({std::string(name), hash});
        m_form.slots.emplace_back();
        return static_cast<std::int32_t>(names.size() - 1);
    }

    // --- writing -------------------------------------------------------------------------

    // A step of the statement. A step that may remove variables (a call may let a waiting
    // message run another menu command, which may drop some; "drop" does) makes every name
    // one to meet again.
    void emit(Step step)
    {
        m_form.steps.push_back(step);
        switch (step.op) {
        case Op::Call:
        case Op::CallVariable:
        case Op::Yield: m_form.calls = true; [[fallthrough]];
        case Op::Drop:
        case Op::Skip:
        case Op::End: m_met.reset(); break;
        default: break;
        }
    }

    // The tokenizer meets a name. Met again before anything could have removed a variable,
    // it can find nothing new and writes no step.
    void touch(std::int32_t slot)
    {
        const auto k = static_cast<std::size_t>(slot);
        if (k < m_met.size()) {
            if (m_met[k]) return;
            m_met[k] = true;
        }
        emit({Op::Touch, 0, 0, slot});
    }

    // A step that finds the variable of its slot itself: a meeting of that name right before
    // it is its own.
    void emit_finding(Step step)
    {
        std::vector<Step>& steps = m_form.steps;
        if (!steps.empty() && steps.back().op == Op::Touch && steps.back().x == step.x) steps.pop_back();
        const auto k = static_cast<std::size_t>(step.x);
        if (k < m_met.size()) m_met[k] = true;
        emit(step);
    }

    // The reading stops here with an error: nothing after it runs.
    bool fail(err::Code code)
    {
        emit({Op::Fail, 0, 0, code});
        return false;
    }

    // An operand into the next free cell.
    void push(Op op, std::int32_t x)
    {
        if (op == Op::Read)
            emit_finding({op, 0, m_code->cell, x});
        else
            emit({op, 0, m_code->cell, x});
        grow(1);
    }

    void grow(std::uint32_t more)
    {
        ++m_code->cell;
        m_code->cells = std::max<std::uint32_t>(m_code->cells, m_code->cell + more - 1);
    }

    void unary(int id)
    {
        const std::uint16_t cell = static_cast<std::uint16_t>(m_code->cell - 1);
        std::vector<Step>& steps = m_form.steps;
        const Step* last = steps.empty() ? nullptr : &steps.back();
        std::int32_t n = last ? last->x : 0;
        // A number's sign and complement are worked out here: nothing can fail on the way.
        if (last && last->op == Op::Integer && last->cell == cell && unary_operation(id, n)) {
            steps.back().x = n;
            return;
        }
        emit({unary_op(id), static_cast<std::uint8_t>(id), cell, 0});
    }

    void binary(int id)
    {
        const std::uint16_t cell = static_cast<std::uint16_t>(m_code->cell - 2);
        --m_code->cell;
        const int k = own_operator(id);
        std::vector<Step>& steps = m_form.steps;
        const std::size_t n = steps.size();
        // The right operand is the last step when it is one number or one variable.
        const Step* right = n >= 1 && steps[n - 1].cell == cell + 1 ? &steps[n - 1] : nullptr;
        if (right && right->op == Op::Integer) {
            // Two numbers give a number, unless the operation fails (a division by 0): then the
            // step stays, to fail where it stands.
            std::int32_t r = 0;
            if (n >= 2 && steps[n - 2].op == Op::Integer && steps[n - 2].cell == cell &&
                integer_operation(id, steps[n - 2].x, right->x, r)) {
                steps.pop_back();
                steps.back().x = r;
                return;
            }
            if (k >= 0) {
                steps.back() = {family(Op::AddNumber, k), static_cast<std::uint8_t>(id), cell, right->x};
                return;
            }
        }
        if (right && right->op == Op::Read && k >= 0) {
            steps.back() = {family(Op::AddVariable, k), static_cast<std::uint8_t>(id), cell, right->x};
            return;
        }
        emit({k >= 0 ? family(Op::Add, k) : Op::Binary, static_cast<std::uint8_t>(id), cell, 0});
    }

    // --- the grammar ---------------------------------------------------------------------

    // statement: "" fails | "beep" | "yield" | "exit" | "execute" statement | level0 end
    bool statement()
    {
        if (!next()) return false;
        if (m_tok.kind == TokenKind::String && m_tok.text.empty()) return fail(err::MissingStatement);
        if (m_tok.kind == TokenKind::Keyword && symbol(m_tok.id).kind == SymbolKind::Statement) {
            switch (m_tok.id) {
            case sym::Beep: emit({Op::Beep}); return true;
            case sym::Yield: emit({Op::Yield}); return true;
            case sym::Exit: emit({Op::Exit}); return true;
            case sym::Execute:
                m_form.execute = true;
                return statement();
            default: break; // "boop" goes on as an expression and fails there
            }
        }
        if (!level0()) return false;
        if (m_tok.kind != TokenKind::End) return fail(err::PastExpectedEnd);
        return true;
    }

    // level 0: [ name "=" ] level1. An assignment needs the end of the line after it, so it
    // can only be a whole statement; otherwise the name is read again as an operand.
    bool level0()
    {
        if (m_tok.kind == TokenKind::Name) {
            const NameToken name{m_tok.end, m_slot};
            if (!next()) return false;
            if (is(sym::Assign)) {
                const std::uint16_t cell = m_code->cell;
                if (!next() || !level1()) return false;
                if (m_tok.kind != TokenKind::End) return fail(err::PastExpectedEnd);
                emit({Op::Assign, 0, cell, name.slot});
                return true;
            }
            // The name becomes the current token again, its variable already met.
            m_pos = name.end;
            m_tok.kind = TokenKind::Name;
            m_tok.id = -1;
            m_slot = name.slot;
        }
        return level1();
    }

    // level 1: level2 { ("&&" | "||") level2 }
    [[gnu::always_inline]] bool level1()
    {
        if (!level2()) return false;
        while (level() == 1) {
            const int op = m_tok.id;
            if (!next() || !level2()) return false;
            binary(op);
        }
        return true;
    }

    // level 2: level3 { ("^" | "&" | "|") level3 }
    [[gnu::always_inline]] bool level2()
    {
        if (!level3()) return false;
        while (level() == 2) {
            const int op = m_tok.id;
            if (!next() || !level3()) return false;
            binary(op);
        }
        return true;
    }

    // level 3: level4 { comparison level4 }, and no single "=" after it
    [[gnu::always_inline]] bool level3()
    {
        if (!level4()) return false;
        while (level() == 3) {
            const int op = m_tok.id;
            if (!next() || !level4()) return false;
            binary(op);
        }
        if (is(sym::Assign)) return fail(err::IllegalAssignment);
        return true;
    }

    // level 4: level5 { ("<<" | ">>") level5 }
    [[gnu::always_inline]] bool level4()
    {
        if (!level5()) return false;
        while (level() == 4) {
            const int op = m_tok.id;
            if (!next() || !level5()) return false;
            binary(op);
        }
        return true;
    }

    // level 5: level6 { ("+" | "-") level6 }
    [[gnu::always_inline]] bool level5()
    {
        if (!level6()) return false;
        while (level() == 5) {
            const int op = m_tok.id;
            if (!next() || !level6()) return false;
            binary(op);
        }
        return true;
    }

    // level 6: level7 { ("*" | "/" | "mod") level7 }
    [[gnu::always_inline]] bool level6()
    {
        if (!level7()) return false;
        while (level() == 6) {
            const int op = m_tok.id;
            if (!next() || !level7()) return false;
            binary(op);
        }
        return true;
    }

    // level 7: unary-operator primary | function-call | special-call | primary
    bool level7()
    {
        if (m_tok.kind == TokenKind::Keyword) {
            const SymbolRow& row = symbol(m_tok.id);
            if (row.kind == SymbolKind::UnaryOperator) {
                const int op = m_tok.id;
                if (!next() || !primary()) return false;
                unary(op);
                return true;
            }
            if (row.kind == SymbolKind::Function) return call(row);
            if (row.kind == SymbolKind::Special) {
                const int id = m_tok.id;
                if (!next()) return false;
                if (!is(sym::LParen)) return fail(err::NoOpenParen);
                if (!(id == sym::Drop ? drop() : id == sym::IsDefined ? defined() : fail(err::FunctionNotDefined))) return false;
                return next();
            }
        }
        return primary();
    }

    // level 8, primary: "(" level0 ")" | constant | variable | number | string
    bool primary()
    {
        switch (m_tok.kind) {
        case TokenKind::Keyword: {
            if (m_tok.id == sym::LParen) {
                if (!next() || !level0()) return false;
                if (!is(sym::RParen)) return fail(err::UnbalancedParen);
                return next();
            }
            const SymbolRow& row = symbol(m_tok.id);
            if (row.kind != SymbolKind::Constant) return fail(err::IllegalSyntax);
            push(Op::Integer, static_cast<std::int32_t>(row.arity));
            return next();
        }
        case TokenKind::Name: push(Op::Read, m_slot); return next();
        case TokenKind::Number: {
            std::int32_t n = 0;
            digits_to_integer(m_tok.text, n);
            push(Op::Integer, n);
            return next();
        }
        case TokenKind::String:
            m_form.texts.emplace_back(m_tok.text);
            push(Op::Text, static_cast<std::int32_t>(m_form.texts.size() - 1));
            return next();
        case TokenKind::End: break;
        }
        return fail(err::IllegalSyntax);
    }

    // function-call: name "(" [ level0 { "," level0 } ] ")" with the row's count of
    // arguments, each into its own cell after the result's; a function of a variable number
    // of them reads them itself.
    bool call(const SymbolRow& row)
    {
        const bool variable = row.arity == VariableArity;
        const int n = variable ? 0 : row.arity;
        if (n > 5) return fail(err::TooManyArgsDefined);
        if (!next()) return false;
        if (!is(sym::LParen)) return fail(err::NoOpenParen);
        const std::uint16_t cell = m_code->cell;
        grow(1);
        if (variable) return variable_call(row, cell);
        if (!next()) return false;
        for (int i = 1; i <= n; ++i) {
            if (i > 1 && !next()) return false;
            if (!level0()) return false;
            if (i < n && !is(sym::Comma)) return fail(err::IllegalDelimiter);
        }
        if (!is(sym::RParen)) return fail(err::WrongArgCount);
        emit({Op::Call, row.id, cell, n});
        m_code->cell = static_cast<std::uint16_t>(cell + 1);
        return next();
    }

    // arguments: level0 { "," level0 } ")", each read when the function asks for it; the
    // first that is followed by neither "," nor ")" gets the function's own syntax error.
    // The arguments' steps stand between a step that leads past them and the call's.
    bool variable_call(const SymbolRow& row, std::uint16_t cell)
    {
        std::vector<Step>& steps = m_form.steps;
        const std::size_t skip = steps.size();
        emit({Op::Skip});
        // The list of this call's arguments is written once it is whole: an argument's own
        // variable-count calls write theirs meanwhile.
        std::vector<Argument> list;
        bool read = true;
        After after = After::Other;
        std::uint32_t cells = 6; // the work slot and the five argument slots of a call
        Code* const outer = m_code;
        do {
            Code code;
            m_code = &code;
            const auto begin = static_cast<std::uint32_t>(steps.size());
            read = next() && level0();
            after = !read ? After::Other : is(sym::Comma) ? After::Comma : is(sym::RParen) ? After::Close : After::Other;
            emit({Op::End});
            list.push_back({begin, after});
            cells = std::max(cells, code.cells);
        } while (after == After::Comma);
        m_code = outer;
        const auto first = static_cast<std::int32_t>(m_form.arguments.size());
        m_form.arguments.insert(m_form.arguments.end(), list.begin(), list.end());
        steps[skip].x = static_cast<std::int32_t>(steps.size() - skip - 1);
        emit({Op::CallVariable, row.id, cell, first});
        m_code->cells = std::max<std::uint32_t>(m_code->cells, cell + 1 + cells);
        m_code->cell = static_cast<std::uint16_t>(cell + 1);
        // An argument that fails, or one followed by anything else, fails the call: nothing
        // after it is read.
        if (!read || after != After::Close) return false;
        return next();
    }

    // drop: "(" name { "," name } ")"; its result is 0
    bool drop()
    {
        push(Op::Integer, 0);
        for (;;) {
            if (!next()) return false;
            if (m_tok.kind != TokenKind::Name) return fail(err::DropNotVariable);
            emit_finding({Op::Drop, 0, 0, m_slot});
            if (!next()) return false;
            if (is(sym::Comma)) continue;
            if (is(sym::RParen)) return true;
            return fail(err::WrongArgCount);
        }
    }

    // isdefined: "(" name ")"; 1 when the variable has a value
    bool defined()
    {
        push(Op::Integer, 0);
        if (!next()) return false;
        if (m_tok.kind != TokenKind::Name) return fail(err::IsDefinedNotVariable);
        emit_finding({Op::Defined, 0, static_cast<std::uint16_t>(m_code->cell - 1), m_slot});
        if (!next()) return false;
        if (!is(sym::RParen)) return fail(err::WrongArgCount);
        return true;
    }

    std::string_view m_line;
    std::size_t m_pos;
    Form& m_form;
    Code* m_code = nullptr;
    Token m_tok;
    std::int32_t m_slot = 0; // the slot of the current name token
    // The names met since anything could last have removed a variable (no more are counted:
    // a name past them is met every time, which is always right).
    std::bitset<256> m_met;
};

} // namespace

std::size_t jump_offset(std::string_view line, std::size_t marker)
{
    unsigned char bytes[4] = {};
    for (std::size_t k = 0; k < 4 && marker + 1 + k < line.size(); ++k) bytes[k] = static_cast<unsigned char>(line[marker + 1 + k]);
    return jump_offset(bytes);
}

void compile(std::string_view line, std::size_t pos, Form& out)
{
    // The form's storage stays for the next statement compiled into it.
    out.steps.clear();
    out.slots.clear();
    out.names.clear();
    out.texts.clear();
    out.arguments.clear();
    out.cells = 1;
    out.execute = false;
    out.calls = false;
    Compiler(line, pos, out).line();
}

} // namespace script
