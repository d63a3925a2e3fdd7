#include "script/fast_statement.h"

#include "script/evaluator.h"
#include "script/catalogue.h"
#include "script/control_functions.h"
#include "script/dispatcher.h"
#include "script/number_functions.h"
#include "script/interpreter.h"
#include "script/string_functions.h"
#include "script/symbol_table.h"
#include "script/tokenizer.h"
#include "script/variable_store.h"

#include <array>
#include <cstdint>
#include <string>

namespace script {
namespace {

// An operand: the integer and flags of a Value, its string viewing the line or a variable (no
// variable changes while a statement is read this way: its one assignment comes last).
struct Operand {
    std::int32_t integer = 0;
    std::uint16_t flags = vflag::Integer;
    std::string_view text;

    void set_integer(std::int32_t n)
    {
        integer = n;
        flags = vflag::Integer;
        text = {};
    }
};

// The interpreter's own functions with a fixed number of arguments that only work out a value
// from them: running one twice changes nothing but the time taken.
struct PureFunction {
    int id;
    Builtin fn;
};

constexpr PureFunction PureFunctions[] = {
    {7, fn_abs},        {9, fn_strlen},     {11, fn_strsub},     {29, fn_strcmp},     {30, fn_stricmp},
    {31, fn_strlower},  {32, fn_strupper},  {54, fn_version},    {56, fn_strtrim},    {57, fn_isnumber},
    {92, fn_char2num},  {93, fn_num2char},  {105, fn_strindex},  {109, fn_strfill},   {114, fn_strfix},
    {126, fn_strscan},  {137, fn_winversion},
};

constexpr std::array<Builtin, SymbolCount> make_pure_table()
{
    std::array<Builtin, SymbolCount> t{};
    for (const PureFunction& f : PureFunctions) t[static_cast<std::size_t>(f.id)] = f.fn;
    return t;
}

constexpr auto pure_table = make_pure_table();

// The function of the id is one of those, and the program's catalogue runs that very one.
bool pure_function(int id, const Interpreter& in)
{
    const Builtin fn = pure_table[static_cast<std::size_t>(id)];
    return fn && in.catalogue->function(id) == fn;
}


bool integer_of(const Operand& v, std::int32_t& out)
{
    if (v.flags & vflag::Integer) {
        out = v.integer;
        return true;
    }
    if (v.flags & vflag::String) return digits_to_integer(v.text, out);
    return false;
}

class Reader {
public:
    Reader(Interpreter& in, std::string_view line, std::size_t pos)
        : m_in(in), m_begin(line.data()), m_size(line.size()), m_pos(pos)
    {
    }

    // statement at the top of the line: [ name "=" ] expression, then the end of the line;
    // target is the assignment's variable, if any.
    bool top(Operand& out, Variable*& target)
    {
        if (!next()) return false;
        // A statement word, an empty string (3056) and "execute" are the full reader's.
        if (m_kind == TokenKind::String) return false;
        if (!statement(out, &target)) return false;
        return m_kind == TokenKind::End;
    }

private:
    bool is(int id) const { return m_kind == TokenKind::Keyword && m_id == id; }

    // next_token, with its errors left to the full reader.
    bool next()
    {
        const char* const b = m_begin;
        std::size_t pos = m_pos;
        while (pos < m_size && is_blank(b[pos])) ++pos;
        m_pos = pos;
        if (pos == m_size) {
            m_kind = TokenKind::End;
            return true;
        }
        switch (token_start[static_cast<unsigned char>(b[pos])]) {
        case TokenStart::End: m_kind = TokenKind::End; return true;
        case TokenStart::Digit: {
            std::size_t q = pos + 1;
            while (q < m_size && is_digit(b[q])) ++q;
            m_kind = TokenKind::Number;
            m_text = std::string_view(b + pos, q - pos);
            m_pos = q;
            return true;
        }
        case TokenStart::Name: return name(pos);
        case TokenStart::Other: break;
        }
        std::size_t length = 0;
        const int id = quick_operator(b + pos, m_size - pos, length);
        if (id >= 0) {
            m_kind = TokenKind::Keyword;
            m_id = id;
            m_pos = pos + length;
            return true;
        }
        if (!is_quote(b[pos])) return false; // 3055
        // A string literal; one with a doubled quote is the full reader's.
        const char quote = b[pos];
        const std::size_t start = pos + 1;
        std::size_t end = start;
        while (end < m_size && b[end] != quote) ++end;
        if (end + 1 < m_size && b[end + 1] == quote) return false;
        m_kind = TokenKind::String;
        m_text = std::string_view(b + start, end - start);
        m_pos = end < m_size ? end + 1 : m_size;
        return true;
    }

    [[gnu::noinline]] bool name(std::size_t start)
    {
        const char* const b = m_begin;
        std::size_t end = start;
        std::uint32_t hash = VariableStore::HashStart;
        while (end < m_size && is_name_char(b[end])) {
            if (end - start == MaxNameLength) return false; // 3054
            hash = VariableStore::hash_step(hash, b[end]);
            ++end;
        }
        const std::string_view text(b + start, end - start);
        m_pos = end;
        if (may_be_keyword(text.data(), text.size())) {
            const int id = match_identifier(text, m_size - start);
            if (id >= 0) {
                m_kind = TokenKind::Keyword;
                m_id = id;
                return true;
            }
        }
        m_kind = TokenKind::Name;
        m_variable = m_in.vars.find_or_create(text, VariableStore::hash_end(hash));
        return m_variable != nullptr; // 3001 where it is read
    }

    // [ name "=" ] expression. At the top the assignment's variable is handed back, to be
    // assigned once the whole line has been read; inside parentheses or a call's arguments an
    // assignment is the full reader's.
    bool statement(Operand& out, Variable** target)
    {
        if (m_kind == TokenKind::Name) {
            Variable* const variable = m_variable;
            const std::size_t after_name = m_pos;
            if (!next()) return false;
            if (is(sym::Assign)) {
                if (!target) return false;
                if (!next() || !level1(out)) return false;
                *target = variable;
                return true;
            }
            // Not an assignment: the name becomes the current token again.
            m_pos = after_name;
            m_kind = TokenKind::Name;
            m_variable = variable;
        }
        return level1(out);
    }

    bool level1(Operand& out) { return level7(out) && climb(out, 1); }

    bool level7(Operand& out)
    {
        if (m_kind == TokenKind::Keyword) {
            const SymbolRow& row = symbol(m_id);
            if (row.kind == SymbolKind::UnaryOperator) {
                const int op = m_id;
                if (!next() || !primary(out)) return false;
                return unary(op, out);
            }
            // A call of one of the interpreter's own functions that only work out a value from
            // their arguments, while the catalogue holds that very function.
            if (row.kind == SymbolKind::Function) return pure_function(m_id, m_in) && call(row, out);
            if (row.kind == SymbolKind::Special) return false;
        }
        return primary(out);
    }

    // name "(" [ statement { "," statement } ] ")" of a function with a fixed number of
    // arguments: the arguments are read as the full reader reads them, then converted and run
    // through the dispatcher. A function of the kind allowed here changes nothing but its
    // result, so when the call fails the full reader may run it again to raise the error.
    bool call(const SymbolRow& row, Operand& out)
    {
        const int n = row.arity;
        if (!next() || !is(sym::LParen) || !next()) return false;
        if (m_depth == Interpreter::QuickCallDepth) return false;
        // Fresh slots, as the full reader has them: no string in any of them.
        Slots& slots = m_in.quick_slots[m_depth];
        for (Value& slot : slots) {
            slot.flags = 0;
            slot.text.clear();
        }
        ++m_depth;
        const bool read = arguments(n, slots);
        --m_depth;
        if (!read) return false;
        if (m_results == m_in.quick_texts.size()) return false;
        const err::Code before = m_in.last_error;
        Value& result = m_in.quick_results[m_depth];
        dispatch(m_in, row.id, result, slots, false, n, row.string_mask);
        if (m_in.last_error != err::None) {
            m_in.last_error = before;
            return false;
        }
        out.integer = result.integer;
        out.flags = result.flags;
        if (result.flags & vflag::String) {
            std::string& kept = m_in.quick_texts[m_results++];
            kept.swap(result.text);
            out.text = kept;
        } else {
            out.text = {};
        }
        return next();
    }

    // statement { "," statement } ")" into slots 1..n, leaving the ")" current.
    bool arguments(int n, Slots& slots)
    {
        for (int i = 1; i <= n; ++i) {
            if (i > 1 && !next()) return false;
            Operand arg;
            if (!statement(arg, nullptr)) return false;
            if (i < n && !is(sym::Comma)) return false; // 3039
            Value& slot = slots[static_cast<std::size_t>(i)];
            slot.integer = arg.integer;
            slot.flags = arg.flags;
            if (arg.flags & vflag::String) slot.text.assign(arg.text);
        }
        return is(sym::RParen); // 3040
    }

    int next_level() const { return m_kind == TokenKind::Keyword ? operator_levels[static_cast<std::size_t>(m_id)] : 0; }

    bool climb(Operand& out, int min_level)
    {
        for (;;) {
            const int level = next_level();
            if (level == 0 || level < min_level) break;
            const int op = m_id;
            if (!next()) return false;
            Operand right;
            if (!level7(right)) return false;
            // Only an operator of a higher level, or a "=" where a comparison may stand, needs
            // the next level.
            if (next_level() > level || (level < 3 && is(sym::Assign))) {
                if (!climb(right, level + 1)) return false;
            }
            if (!binary(op, level, out, right)) return false;
        }
        return !(min_level <= 3 && is(sym::Assign)); // 3073
    }

    static bool binary(int op, int level, Operand& left, const Operand& right)
    {
        std::int32_t x = 0, y = 0, r = 0;
        if (integer_of(left, x) && integer_of(right, y)) {
            if (!integer_operation(op, x, y, r)) return false; // 3043, 3044
            left.set_integer(r);
            return true;
        }
        // Two texts compare as the evaluator compares them; every other mixture is the full
        // reader's (a number's text, or the error).
        if (level != 3 || !(left.flags & vflag::String) || !(right.flags & vflag::String)) return false;
        bool holds = false;
        if (!comparison_holds(op, compare_texts(left.text, right.text), holds)) return false;
        left.set_integer(holds ? 1 : 0);
        return true;
    }

    static bool unary(int op, Operand& v)
    {
        std::int32_t n = 0;
        if (!integer_of(v, n) || !unary_operation(op, n)) return false;
        v.set_integer(n);
        return true;
    }

    bool primary(Operand& out)
    {
        switch (m_kind) {
        case TokenKind::Keyword: {
            if (m_id == sym::LParen) {
                if (!next() || !statement(out, nullptr)) return false;
                if (!is(sym::RParen)) return false;
                return next();
            }
            const SymbolRow& row = symbol(m_id);
            if (row.kind != SymbolKind::Constant) return false;
            out.set_integer(static_cast<std::int32_t>(row.arity));
            return next();
        }
        case TokenKind::Name: {
            const Variable* v = m_variable;
            if (v->type == 0) return false; // 3005
            out.integer = v->integer;
            out.flags = v->type;
            out.text = (v->type & vflag::String) ? std::string_view(v->text) : std::string_view();
            return next();
        }
        case TokenKind::Number: {
            std::int32_t n = 0;
            digits_to_integer(m_text, n);
            out.set_integer(n);
            return next();
        }
        case TokenKind::String:
            out.integer = 0;
            out.flags = vflag::String;
            out.text = m_text;
            return next();
        case TokenKind::End: break;
        }
        return false;
    }

    Interpreter& m_in;
    const char* m_begin;
    std::size_t m_size;
    std::size_t m_pos;
    TokenKind m_kind = TokenKind::End;
    int m_id = -1;
    std::string_view m_text;
    Variable* m_variable = nullptr;
    std::size_t m_depth = 0;   // calls being read
    std::size_t m_results = 0; // texts of results kept in the interpreter's work space
};

} // namespace

bool fast_statement(Interpreter& in, std::string_view line, std::size_t pos, Value& result)
{
    Reader reader(in, line, pos);
    Operand out;
    Variable* target = nullptr;
    if (!reader.top(out, target)) return false;
    // The result first: its string may view the variable about to be assigned.
    result.integer = out.integer;
    result.flags = out.flags;
    if (out.flags & vflag::String)
        result.text.assign(out.text);
    else
        result.text.clear();
    if (target) assign(*target, result);
    return true;
}

} // namespace script
