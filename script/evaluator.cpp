#include "script/evaluator.h"

#include "script/dispatcher.h"
#include "script/interpreter.h"
#include "script/symbol_table.h"

#include <array>

namespace script {
namespace {

bool current_is(const Interpreter& in, int id) { return is_keyword(in.tok.current, id); }

bool level1(Interpreter& in, Value& out);
bool level7(Interpreter& in, Value& out);
bool primary(Interpreter& in, Value& out);

bool integers(Interpreter& in, const Value& a, const Value& b, std::int32_t& x, std::int32_t& y)
{
    if (!to_integer(a, x) || !to_integer(b, y)) return fail(in, err::NotInteger);
    return true;
}

std::int32_t shift_left(std::int32_t value, std::int32_t count)
{
    const unsigned n = static_cast<unsigned>(count) & 0xFFu;
    if (n >= 32) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << n);
}

std::int32_t shift_right(std::int32_t value, std::int32_t count)
{
    const unsigned n = static_cast<unsigned>(count) & 0xFFu;
    if (n >= 32) return value < 0 ? -1 : 0;
    return value >> n;
}

// Combines two operands of a two-operand level into the left one.
bool binary(Interpreter& in, int op, Value& left, const Value& right)
{
    std::int32_t x = 0, y = 0;
    if (!integers(in, left, right, x, y)) return false;
    std::int32_t r = 0;
    if (!integer_operation(op, x, y, r)) {
        const bool division = op == sym::Divide || op == sym::Mod;
        return fail(in, division && y == 0 ? err::DivideByZero : err::BinaryOpNotFound);
    }
    left.set_integer(r);
    return true;
}

int compare_strings(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool compare(Interpreter& in, int op, Value& left, Value& right)
{
    std::int32_t x = 0, y = 0;
    int order = 0;
    if (to_integer(left, x) && to_integer(right, y)) {
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        if (!to_string(left) || !to_string(right)) return fail(in, err::CompareUnresolved);
        order = compare_strings(left.text, right.text);
    }
    bool holds = false;
    switch (op) {
    case sym::Equal: holds = order == 0; break;
    case sym::NotEqual:
    case sym::NotEqual2: holds = order != 0; break;
    case sym::Greater: holds = order > 0; break;
    case sym::GreaterEqual: holds = order >= 0; break;
    case sym::Less: holds = order < 0; break;
    case sym::LessEqual: holds = order <= 0; break;
    default: return fail(in, err::BinaryOpNotFound);
    }
    left.set_integer(holds ? 1 : 0);
    return true;
}

// The two-operand level of each operator id; 0 for everything else.
constexpr std::array<std::uint8_t, SymbolCount> operator_levels()
{
    std::array<std::uint8_t, SymbolCount> level{};
    for (int id : {sym::LogicalAnd, sym::LogicalOr}) level[id] = 1;
    for (int id : {sym::BitXor, sym::BitAnd, sym::BitOr}) level[id] = 2;
    for (int id : {sym::Equal, sym::NotEqual, sym::NotEqual2, sym::Greater, sym::GreaterEqual, sym::Less, sym::LessEqual})
        level[id] = 3;
    for (int id : {sym::ShiftLeft, sym::ShiftRight}) level[id] = 4;
    for (int id : {sym::Plus, sym::Minus}) level[id] = 5;
    for (int id : {sym::Times, sym::Divide, sym::Mod}) level[id] = 6;
    return level;
}

constexpr auto level_of = operator_levels();

// level 7: unary-op primary | function call | special function | primary
bool level7(Interpreter& in, Value& out)
{
    const Token& t = in.tok.current;
    if (t.kind == TokenKind::Keyword) {
        const SymbolRow& row = symbol(t.id);
        if (row.kind == SymbolKind::UnaryOperator) {
            const int op = t.id;
            if (!next_token(in) || !primary(in, out)) return false;
            return apply_unary(in, op, out);
        }
        if (row.kind == SymbolKind::Function) return call_function(in, out);
        if (row.kind == SymbolKind::Special) {
            const int id = t.id;
            if (!next_token(in)) return false;
            if (!current_is(in, sym::LParen)) return fail(in, err::NoOpenParen);
            if (!call_special(in, id, out)) return false;
            return next_token(in);
        }
    }
    return primary(in, out);
}

// levels 1 to 6, each left-associative: operand { op operand }, parsed by precedence
// climbing. climb() extends out with the operators of min_level and above; a comparison-level
// expression may not be followed by a single "=".
bool climb(Interpreter& in, Value& out, int min_level)
{
    for (;;) {
        const Token& t = in.tok.current;
        const int level = t.kind == TokenKind::Keyword ? level_of[static_cast<std::size_t>(t.id)] : 0;
        if (level == 0 || level < min_level) break;
        const int op = t.id;
        if (!next_token(in)) return false;
        Value right;
        if (!level7(in, right) || !climb(in, right, level + 1)) return false;
        if (!apply_binary(in, op, out, right)) return false;
    }
    if (min_level <= 3 && current_is(in, sym::Assign)) return fail(in, err::IllegalAssignment);
    return true;
}

bool level1(Interpreter& in, Value& out) { return level7(in, out) && climb(in, out, 1); }

// level 8: "(" statement ")" | constant | variable | number | string
bool primary(Interpreter& in, Value& out)
{
    const Token& t = in.tok.current;
    switch (t.kind) {
    case TokenKind::Keyword: {
        if (t.id == sym::LParen) {
            if (!next_token(in) || !evaluate_statement(in, out)) return false;
            if (!current_is(in, sym::RParen)) return fail(in, err::UnbalancedParen);
            return next_token(in);
        }
        const SymbolRow& row = symbol(t.id);
        if (row.kind != SymbolKind::Constant) return fail(in, err::IllegalSyntax);
        out.set_integer(static_cast<std::int32_t>(row.arity));
        return next_token(in);
    }
    case TokenKind::Name: {
        // The tokenizer found or created the variable as it read the name.
        const Variable* v = t.variable;
        if (!v) return fail(in, err::UndefinedVariable);
        if (v->type == 0) return fail(in, err::UninitializedVariable);
        read(*v, out);
        return next_token(in);
    }
    case TokenKind::Number: {
        std::int32_t n = 0;
        digits_to_integer(t.text, n);
        out.set_integer(n);
        return next_token(in);
    }
    case TokenKind::String:
        out.set_string(t.text);
        return next_token(in);
    case TokenKind::End:
        break;
    }
    return fail(in, err::IllegalSyntax);
}

} // namespace

bool integer_operation(int op, std::int32_t x, std::int32_t y, std::int32_t& r)
{
    const std::int64_t a = x, b = y;
    switch (op) {
    case sym::Plus: r = wrap(a + b); return true;
    case sym::Minus: r = wrap(a - b); return true;
    case sym::Times: r = wrap(a * b); return true;
    case sym::Divide:
        if (y == 0) return false;
        r = wrap(a / b);
        return true;
    case sym::Mod:
        if (y == 0) return false;
        r = wrap(a - (a / b) * b);
        return true;
    case sym::BitAnd: r = x & y; return true;
    case sym::BitOr: r = x | y; return true;
    case sym::BitXor: r = x ^ y; return true;
    case sym::LogicalAnd: r = (x != 0 && y != 0) ? 1 : 0; return true;
    case sym::LogicalOr: r = (x != 0 || y != 0) ? 1 : 0; return true;
    case sym::ShiftLeft: r = shift_left(x, y); return true;
    case sym::ShiftRight: r = shift_right(x, y); return true;
    case sym::Equal: r = x == y; return true;
    case sym::NotEqual:
    case sym::NotEqual2: r = x != y; return true;
    case sym::Greater: r = x > y; return true;
    case sym::GreaterEqual: r = x >= y; return true;
    case sym::Less: r = x < y; return true;
    case sym::LessEqual: r = x <= y; return true;
    default: return false;
    }
}

int binary_level(int id) { return id >= 0 && id < SymbolCount ? level_of[static_cast<std::size_t>(id)] : 0; }

bool apply_binary(Interpreter& in, int op, Value& left, Value& right)
{
    return level_of[static_cast<std::size_t>(op)] == 3 ? compare(in, op, left, right) : binary(in, op, left, right);
}

bool apply_unary(Interpreter& in, int op, Value& operand)
{
    std::int32_t n = 0;
    if (!to_integer(operand, n)) return fail(in, err::NotInteger);
    switch (op) {
    case sym::Plus: break;
    case sym::Minus: n = wrap(-static_cast<std::int64_t>(n)); break;
    case sym::Not: n = n == 0 ? 1 : 0; break;
    case sym::Complement: n = ~n; break;
    default: return fail(in, err::UnaryOpNotFound);
    }
    operand.set_integer(n);
    return true;
}

bool evaluate_statement(Interpreter& in, Value& out)
{
    Tokenizer& tok = in.tok;
    if (tok.current.kind == TokenKind::Name) {
        const std::string_view name = tok.current.text; // views the line
        Variable* const variable = tok.current.variable;
        const std::uint64_t removals = in.vars.removals();
        const std::size_t after_name = tok.pos;
        if (!next_token(in)) return false;
        if (current_is(in, sym::Assign)) {
            if (!next_token(in) || !level1(in, out)) return false;
            if (tok.current.kind != TokenKind::End) return fail(in, err::PastExpectedEnd);
            // The right-hand side may have dropped the variable: then it is created again.
            Variable* v = in.vars.removals() == removals ? variable : in.vars.find_or_create(name);
            if (!v) return fail(in, err::NoVariableMemory);
            assign(*v, out);
            return true;
        }
        // Not an assignment: the name becomes the current token again.
        tok.pos = after_name;
        tok.current.kind = TokenKind::Name;
        tok.current.id = -1;
        tok.current.text = name;
        tok.current.variable = variable;
    }
    return level1(in, out);
}

} // namespace script
