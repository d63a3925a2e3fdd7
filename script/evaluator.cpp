/*
 * Computes a value in the same pass that parses it, with no tree in between. evaluate_statement
 * handles an optional assignment, level7 reads one operand, and climb joins operands by operator
 * level, calling itself for tighter operators. Parentheses and function arguments lead back to
 * evaluate_statement. Each step starts on the current token and leaves the first one it did not
 * use, and a false result ends the whole chain with the last error code set.
 */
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

// Combines two operands of a two-operand level into the left one.
bool binary(Interpreter& in, int op, Value& left, const Value& right)
{
    std::int32_t x = 0, y = 0;
    if (!integers(in, left, right, x, y)) return false;
    std::int32_t r = 0;
    // False has two causes, a zero divisor or an unknown operator, and the operator and y tell
    // them apart.
    if (!integer_operation(op, x, y, r)) {
        const bool division = op == sym::Divide || op == sym::Mod;
        return fail(in, division && y == 0 ? err::DivideByZero : err::BinaryOpNotFound);
    }
    left.set_integer(r);
    return true;
}

// Compares by value if both operands convert to integers, otherwise both as texts. The difference
// matters: 10 is greater than 9, but the text "10" sorts before "9". The left operand is
// overwritten with 1 or 0.
bool compare(Interpreter& in, int op, Value& left, Value& right)
{
    std::int32_t x = 0, y = 0;
    int order = 0;
    if (to_integer(left, x) && to_integer(right, y)) {
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        if (!to_string(left) || !to_string(right)) return fail(in, err::CompareUnresolved);
        order = compare_texts(left.text, right.text);
    }
    bool holds = false;
    if (!comparison_holds(op, order, holds)) return fail(in, err::BinaryOpNotFound);
    left.set_integer(holds ? 1 : 0);
    return true;
}

// level 7: unary-op primary | function call | special function | primary
bool level7(Interpreter& in, Value& out)
{
    const Token& t = in.tok.current;
    if (t.kind == TokenKind::Keyword) {
        const SymbolRow& row = symbol(t.id);
        if (row.kind == SymbolKind::UnaryOperator) {
            // Copied because t refers to the current token, which next_token replaces.
            const int op = t.id;
            // The operand is a primary, not another level 7 item, so -f(1) is illegal syntax while
            // -(f(1)) works. The sign also binds tighter than any two-operand operator.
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
    // For 2 + 3 * 4, out is 2 and "+" has level 5; the inner climb from level 6 turns right into
    // 12, and out becomes 14.
    for (;;) {
        const Token& t = in.tok.current;
        const int level = t.kind == TokenKind::Keyword ? operator_levels[static_cast<std::size_t>(t.id)] : 0;
        if (level == 0 || level < min_level) break;
        const int op = t.id;
        if (!next_token(in)) return false;
        Value right;
        // Passing level + 1 keeps equal levels left-associative: in 10 - 4 - 3 the inner climb
        // stops at the second "-", giving 6 and then 3.
        if (!level7(in, right) || !climb(in, right, level + 1)) return false;
        if (!apply_binary(in, op, out, right)) return false;
    }
    // Climbs from level 4 up skip this test, since the enclosing climb meets the same token.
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
            // A full statement is evaluated here, which starts the levels afresh inside the
            // parentheses.
            if (!next_token(in) || !evaluate_statement(in, out)) return false;
            if (!current_is(in, sym::RParen)) return fail(in, err::UnbalancedParen);
            return next_token(in);
        }
        const SymbolRow& row = symbol(t.id);
        if (row.kind != SymbolKind::Constant) return fail(in, err::IllegalSyntax);
        // For a constant, the arity field of its symbol row holds its value.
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

// Comparisons go their own way because they accept texts; the other levels work on integers only.
// The op indexes the table unchecked, so it must be a valid symbol id.
bool apply_binary(Interpreter& in, int op, Value& left, Value& right)
{
    return operator_levels[static_cast<std::size_t>(op)] == 3 ? compare(in, op, left, right) : binary(in, op, left, right);
}

// The operand is converted first, so even "+" leaves an integer behind.
bool apply_unary(Interpreter& in, int op, Value& operand)
{
    std::int32_t n = 0;
    if (!to_integer(operand, n)) return fail(in, err::NotInteger);
    if (!unary_operation(op, n)) return fail(in, err::UnaryOpNotFound);
    operand.set_integer(n);
    return true;
}

bool evaluate_statement(Interpreter& in, Value& out)
{
    Tokenizer& tok = in.tok;
    if (tok.current.kind == TokenKind::Name) {
        const std::string_view name = tok.current.text; // views the line
        Variable* const variable = tok.current.variable;
        // The variable pointer is good only while nothing is removed. In x = drop(x) the count
        // changes, so x is looked up by name rather than through the old pointer.
        const std::uint64_t removals = in.vars.removals();
        // Telling an assignment from an expression takes one token of lookahead. In a + 1 the "+"
        // is read, then the position returns here so that it is read again.
        const std::size_t after_name = tok.pos;
        if (!next_token(in)) return false;
        if (current_is(in, sym::Assign)) {
            if (!next_token(in) || !level1(in, out)) return false;
            // An assignment must be the last thing on the line; nothing is stored if more follows.
            if (tok.current.kind != TokenKind::End) return fail(in, err::PastExpectedEnd);
            // The right-hand side may have dropped the variable: then it is created again.
            Variable* v = in.vars.removals() == removals ? variable : in.vars.find_or_create(name);
            if (!v) return fail(in, err::NoVariableMemory);
            assign(*v, out);
            return true;
        }
        // Not an assignment: the name becomes the current token again.
        tok.pos = after_name;
        // The token is rebuilt from the saved name and variable, which avoids looking the name up
        // again.
        tok.current.kind = TokenKind::Name;
        tok.current.id = -1;
        tok.current.text = name;
        tok.current.variable = variable;
    }
    return level1(in, out);
}

} // namespace script
