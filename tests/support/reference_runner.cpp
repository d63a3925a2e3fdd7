/*
 * Runs a block of command lines by recursive descent, acting on each statement while it is being
 * parsed. run_lines takes a line, expands its % parts, skips a label and hands the rest to
 * execute_line, which either jumps or parses a statement; evaluate does the same for a single
 * expression without the line handling. The parsing functions share one Reader holding one token
 * of lookahead: from evaluate_statement down to primary they start with the first token of their
 * construct as current and leave the token after it. A failure travels up as false with its code
 * in last_error, while exit gives false with no code.
 */
#include "support/reference_runner.h"

#include "script/bounded_text.h"
#include "script/debug_step.h"
#include "script/dispatcher.h"
#include "script/error_report.h"
#include "script/messages.h"
#include "script/operators.h"
#include "script/substitution.h"
#include "script/symbol_table.h"
#include "script/tokenizer.h"

#include <optional>
#include <string>

namespace reference {
namespace {

using script::Interpreter;
using script::Token;
using script::TokenKind;
using script::Value;
using script::Variable;
namespace sym = script::sym;

// The one tokenizer state of a line: the line, the reading position, the current token and,
// for a name, the variable the tokenizer found or made for it.
struct Reader {
    Reader(Interpreter& interpreter, std::string_view text, std::size_t start) : in(interpreter), line(text), pos(start) {}

    Interpreter& in;
    std::string_view line;
    std::size_t pos = 0;
    Token current;
    // Set only when a name is read and left as it was by other tokens, so it belongs to the
    // current token only while that is a Name.
    Variable* variable = nullptr;

    // Gives false so that a caller can record the code and leave in one return statement.
    bool fail(err::Code code)
    {
        in.last_error = code;
        return false;
    }

    bool next_token()
    {
        err::Code error = err::None;
        if (!script::read_token(line, pos, current, error)) return fail(error);
        pos = current.end;
        if (current.kind == TokenKind::Name) {
            // Reading a name is enough to make an entry for it, so a name never assigned is told
            // by its type 0, not by being absent from the table.
            variable = in.vars.find_or_create(current.text, current.hash);
            if (!variable) return fail(err::NoVariableMemory);
        }
        return true;
    }

    bool is(int id) const { return script::is_keyword(current, id); }
};

bool evaluate_statement(Reader& r, Value& out);
bool level7(Reader& r, Value& out);
bool primary(Reader& r, Value& out);

// The arguments of a variable-count call, read from the tokens that follow the "(".
class TokenArguments final : public script::ArgumentReader {
public:
    // Built while the "(" is the current token, so the saved position is that of the first
    // argument.
    TokenArguments(Reader& r, Value& slot) : m_r(r), m_slot(slot), m_start(r.pos) {}

    // Puts each argument into the same slot, so the caller must use one before asking for the
    // next. The delimiter stays current and the next call steps over it.
    bool next(script::After& after) override
    {
        if (!m_r.next_token() || !evaluate_statement(m_r, m_slot)) return false;
        after = m_r.is(sym::Comma) ? script::After::Comma : m_r.is(sym::RParen) ? script::After::Close : script::After::Other;
        return true;
    }
    // Moving the position is enough, since next() begins by reading a token. Arguments read again
    // are also evaluated again.
    void rewind() override { m_r.pos = m_start; }

private:
    Reader& m_r;
    Value& m_slot;
    std::size_t m_start;
};

// function-call: name "(" [ statement { "," statement } ] ")"
bool call_function(Reader& r, Value& out)
{
    const script::SymbolRow& row = script::symbol(r.current.id);
    int n = row.arity;
    const bool variable = n == script::VariableArity;
    if (variable) n = 0;
    // Arguments of a fixed-count call go into slots 1 to n; slot 0 is used only by the
    // variable-count form.
    if (n > 5) return r.fail(err::TooManyArgsDefined);
    if (!r.next_token()) return false;
    if (!r.is(sym::LParen)) return r.fail(err::NoOpenParen);
    script::Slots slots; // fresh: no string in any of them
    for (Value& s : slots) s.flags = 0;
    if (variable) {
        TokenArguments arguments(r, slots[0]);
        script::dispatch_variable(r.in, row.id, out, slots.data(), arguments);
    } else {
        // With no parameters this token must already be the ")". For two, as in f(a,b), the first
        // round ends on the comma, the second steps over it and ends on the ")". One argument too
        // few gives IllegalDelimiter, one too many WrongArgCount.
        if (!r.next_token()) return false;
        for (int i = 1; i <= n; ++i) {
            if (i > 1 && !r.next_token()) return false;
            if (!evaluate_statement(r, slots[static_cast<std::size_t>(i)])) return false;
            if (i < n && !r.is(sym::Comma)) return r.fail(err::IllegalDelimiter);
        }
        if (!r.is(sym::RParen)) return r.fail(err::WrongArgCount);
        script::dispatch(r.in, row.id, out, slots.data(), n, row.string_mask);
    }
    // Neither dispatch call has its outcome looked at directly; a failed function or argument
    // shows only in last_error.
    if (r.in.last_error != err::None) return false;
    return r.next_token();
}

// drop "(" name { "," name } ")"
bool drop_variables(Reader& r)
{
    for (;;) {
        if (!r.next_token()) return false;
        if (r.current.kind != TokenKind::Name) return r.fail(err::DropNotVariable);
        // Takes effect at once: if a later item in the list is wrong, the names before it are
        // already gone. The removed entry must not be used after this, and the next name read
        // replaces r.variable.
        r.in.vars.remove(r.variable);
        if (!r.next_token()) return false;
        if (r.is(sym::Comma)) continue;
        if (r.is(sym::RParen)) return true;
        return r.fail(err::WrongArgCount);
    }
}

// isdefined "(" name ")"
bool test_defined(Reader& r, Value& out)
{
    if (!r.next_token()) return false;
    if (r.current.kind != TokenKind::Name) return r.fail(err::IsDefinedNotVariable);
    // The entry exists by now even for an unknown name, because reading the token made it; only
    // the type tells whether it has a value.
    out.set_integer(r.variable->type != 0 ? 1 : 0);
    if (!r.next_token()) return false;
    if (!r.is(sym::RParen)) return r.fail(err::WrongArgCount);
    return true;
}

bool apply_binary(Reader& r, int op, Value& left, Value& right)
{
    return script::apply_binary(op, left, right, r.in.last_error);
}

// level 7: unary-op primary | function call | special function | primary
bool level7(Reader& r, Value& out)
{
    const Token& t = r.current;
    if (t.kind == TokenKind::Keyword) {
        const script::SymbolRow& row = script::symbol(t.id);
        if (row.kind == script::SymbolKind::UnaryOperator) {
            // Copied because t refers to r.current, which next_token overwrites.
            const int op = t.id;
            // The operand is a primary, so a second unary operator or a function call directly
            // after the first gives IllegalSyntax unless it stands in parentheses.
            if (!r.next_token() || !primary(r, out)) return false;
            return script::apply_unary(op, out, r.in.last_error);
        }
        if (row.kind == script::SymbolKind::Function) return call_function(r, out);
        if (row.kind == script::SymbolKind::Special) {
            const int id = t.id;
            if (!r.next_token()) return false;
            if (!r.is(sym::LParen)) return r.fail(err::NoOpenParen);
            out.reset();
            const bool ok = id == sym::Drop ? drop_variables(r) : id == sym::IsDefined ? test_defined(r, out)
                                                                                       : r.fail(err::FunctionNotDefined);
            return ok && r.next_token();
        }
    }
    return primary(r, out);
}

// levels 1 to 6, each left-associative: operand { op operand }, parsed by precedence
// climbing; a comparison-level expression may not be followed by a single "=".
bool climb(Reader& r, Value& out, int min_level)
{
    for (;;) {
        const Token& t = r.current;
        const int level = t.kind == TokenKind::Keyword ? script::binary_level(t.id) : 0;
        if (level == 0 || level < min_level) break;
        const int op = t.id;
        if (!r.next_token()) return false;
        Value right;
        // The right operand takes only operators that bind tighter. After an operator of level 4,
        // one of level 5 is applied first, inside the right operand; another of level 4 is left to
        // this loop, so a op b op c becomes (a op b) op c.
        if (!level7(r, right) || !climb(r, right, level + 1)) return false;
        if (!apply_binary(r, op, out, right)) return false;
    }
    // An inner call with a higher level may pass over the "=", but the outermost call starts at
    // level 1, meets the same token and refuses it.
    if (min_level <= 3 && r.is(sym::Assign)) return r.fail(err::IllegalAssignment);
    return true;
}

// climb expects its left operand already in out, hence level7 first.
bool level1(Reader& r, Value& out) { return level7(r, out) && climb(r, out, 1); }

// level 8: "(" statement ")" | constant | variable | number | string
bool primary(Reader& r, Value& out)
{
    const Token& t = r.current;
    switch (t.kind) {
    case TokenKind::Keyword: {
        if (t.id == sym::LParen) {
            if (!r.next_token() || !evaluate_statement(r, out)) return false;
            if (!r.is(sym::RParen)) return r.fail(err::UnbalancedParen);
            return r.next_token();
        }
        const script::SymbolRow& row = script::symbol(t.id);
        if (row.kind != script::SymbolKind::Constant) return r.fail(err::IllegalSyntax);
        // For a constant the arity column of its row holds the value.
        out.set_integer(static_cast<std::int32_t>(row.arity));
        return r.next_token();
    }
    case TokenKind::Name: {
        if (r.variable->type == 0) return r.fail(err::UninitializedVariable);
        script::read(*r.variable, out);
        return r.next_token();
    }
    case TokenKind::Number: {
        std::int32_t n = 0;
        script::digits_to_integer(t.text, n);
        out.set_integer(n);
        return r.next_token();
    }
    case TokenKind::String: out.set_string(t.text); return r.next_token();
    case TokenKind::End: break;
    }
    // Also reached at the end of the line, when an operand is missing after an operator.
    return r.fail(err::IllegalSyntax);
}

// level 0: [ name "=" ] expression
bool evaluate_statement(Reader& r, Value& out)
{
    if (r.current.kind == TokenKind::Name) {
        const std::string_view name = r.current.text; // views the line
        // Saved before looking ahead, since a second name would replace r.variable.
        Variable* const variable = r.variable;
        const std::uint64_t removals = r.in.vars.removals();
        const std::size_t after_name = r.pos;
        if (!r.next_token()) return false;
        if (r.is(sym::Assign)) {
            if (!r.next_token() || !level1(r, out)) return false;
            // Requiring the end of the line limits assignment to the outermost statement: in (a=1)
            // the token after 1 is ")", which gives PastExpectedEnd.
            if (r.current.kind != TokenKind::End) return r.fail(err::PastExpectedEnd);
            // The right-hand side may have dropped the variable: then it is created again.
            Variable* v = r.in.vars.removals() == removals ? variable : r.in.vars.find_or_create(name);
            if (!v) return r.fail(err::NoVariableMemory);
            script::assign(*v, out);
            return true;
        }
        // Not an assignment: the name becomes the current token again.
        r.pos = after_name;
        r.current.kind = TokenKind::Name;
        // Clears the id left by the token looked at, along with the kind. The hash is not put
        // back, as the saved pointer makes a new lookup needless.
        r.current.id = -1;
        r.current.text = name;
        r.variable = variable;
    }
    return level1(r, out);
}

bool statement(Reader& r, Value& result);

// "execute": runs the rest of the line; an error there gets the "EXECUTE::" box.
bool execute_rest(Reader& r, Value& result)
{
    Interpreter& in = r.in;
    while (r.pos < r.line.size() && script::is_blank(r.line[r.pos])) ++r.pos;
    const bool ok = statement(r, result);
    const err::Code code = in.last_error;
    // Success, stop codes and an exit, which sets no error, go up without a box.
    if (ok || code < 1 || err::is_stop(code)) return ok;
    const std::string caption(script::bounded("EXECUTE::" + msg::load(code), script::LineCapacity));
    const bool was_on = in.svc.input.enable(true);
    in.svc.dialogs.note_error({code, msg::load(code), 0, platform::ErrorEffect::StopsOnCancel});
    const int answer = in.svc.dialogs.message_box(platform::Owner::MainWindow, script::bounded(r.line, script::ReportCapacity),
                                                  caption, platform::mb::OkCancel | platform::mb::IconExclamation);
    // Ok clears the error, so the line counts as done and the block goes on.
    if (answer == platform::button::Ok) {
        in.last_error = err::None;
        in.svc.input.enable(was_on);
        return true;
    }
    in.last_error = err::ExecuteCancelled;
    return false;
}

// statement: statement-word [ rest ] | expression
bool statement(Reader& r, Value& result)
{
    if (!r.next_token()) return false;
    const Token& t = r.current;
    if (t.kind == TokenKind::String && t.text.empty()) return r.fail(err::MissingStatement);
    if (t.kind == TokenKind::Keyword && script::symbol(t.id).kind == script::SymbolKind::Statement) {
        switch (t.id) {
        case sym::Beep: r.in.svc.dialogs.beep(); return true;
        case sym::Yield: script::pump_messages(r.in); return true;
        // False without an error code ends the block with no report.
        case sym::Exit: return false;
        case sym::Execute: return execute_rest(r, result);
        default: break; // "boop" goes on as an expression and fails there
        }
    }
    if (!evaluate_statement(r, result)) return false;
    if (r.current.kind != TokenKind::End) return r.fail(err::PastExpectedEnd);
    return true;
}

constexpr char CR = '\r', LF = '\n', CtrlZ = 26;
constexpr unsigned char JumpMarker = 0x9F;
constexpr std::size_t MaxLine = script::LineCapacity - 1;

// A block being run: its bytes and the read position.
struct Block {
    std::string_view bytes;
    std::size_t read_pos = 0;
};

// LF is skipped everywhere, leading blanks are skipped, CR or Ctrl-Z ends the line; a line
// stops at 256 characters; a NUL ends what it holds.
bool read_line(Block& b, std::string& line)
{
    std::size_t pos = b.read_pos;
    if (pos >= b.bytes.size()) return false;
    line.clear();
    while (pos < b.bytes.size() && (script::is_blank(b.bytes[pos]) || b.bytes[pos] == LF)) ++pos;
    // The rest of an overlong line is not dropped: it stays unread and comes back as the next
    // line.
    while (pos < b.bytes.size() && line.size() < MaxLine) {
        const char c = b.bytes[pos++];
        if (c == CR || c == CtrlZ) break;
        if (c != LF) line.push_back(c);
    }
    b.read_pos = pos;
    // Without a NUL, find gives npos, the largest value, and the size stays as it is.
    line.resize(std::min(line.size(), line.find('\0')));
    return true;
}

void report_line(Interpreter& in, std::string_view line)
{
    in.run.report_text.assign(script::bounded(line, script::ReportCapacity));
}

// Returns whether the block should go on to another line.
bool execute_line(Interpreter& in, Block& b, std::string_view line, std::size_t pos)
{
    script::DebugView& debug = in.debug;
    if (in.flags.debug) {
        if (!script::debug_step(in, line)) {
            debug.kept_result.reset();
            return false;
        }
        debug.last_statement.assign(line);
    } else {
        debug.last_statement.clear();
    }
    debug.kept_result.reset();
    in.last_error = err::None;
    bool ok = true;
    Value result;
    if (pos < line.size() && static_cast<unsigned char>(line[pos]) == JumpMarker) {
        std::size_t offset = 0;
        for (std::size_t k = 1; k <= 4; ++k)
            offset = offset * 16 + ((pos + k < line.size() ? static_cast<unsigned char>(line[pos + k]) : 0u) & 0x0Fu);
        // The offset counts from the start of the block. Low halves 0, 1, 2 and 12 in the four
        // bytes give 0, 1, 18, then 300; missing bytes count as 0. An offset past the end makes
        // the next read_line return false, which ends the run normally.
        b.read_pos = offset;
    } else {
        Reader r(in, line, pos);
        ok = statement(r, result);
    }
    debug.kept_result = std::move(result);
    debug.kept_error = in.last_error;
    const err::Code code = in.last_error;
    if (err::is_stop(code)) return false;
    if (code >= 1) {
        report_line(in, line);
        // The outcome of the report decides whether the block continues after an error.
        return script::script_error_report(in, script::ReportBufferText, code, err::class_of(code));
    }
    return ok;
}

// Finds where the statement begins: 5 for ":top beep", 0 without a label, nothing when only a
// label or a label and comment are there.
std::optional<std::size_t> statement_start(std::string_view line)
{
    std::size_t pos = 0;
    if (!line.empty() && line[0] == ':') {
        while (pos < line.size() && !script::is_blank(line[pos])) ++pos;
        while (pos < line.size() && script::is_blank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] == ';') return std::nullopt;
    }
    return pos;
}

} // namespace

// True means the block was read to its end; exit, a cancel, a failed substitution or an error that
// stops the run gives false.
bool run_lines(Interpreter& in, std::string_view bytes)
{
    Block b{bytes};
    ++in.run.depth;
    std::uint64_t count = 0;
    std::string line, substituted;
    bool finished = true;
    while (read_line(b, line)) {
        // Blank and comment lines count too. With a limit of 3 the fourth line sets the request,
        // and the check below stops the run before that line is executed.
        if (in.test.cancel_after_lines != 0 && ++count > in.test.cancel_after_lines) in.flags.cancel_request = true;
        if (!in.flags.exclusive) script::pump_messages(in);
        if (in.flags.cancel_request) {
            script::script_error_report(in, msg::ExecutionTerminated, msg::ExecutionEnded, err::Class::Severe);
            finished = false;
            break;
        }
        // Tested before substitution, so a % in a comment is never expanded.
        if (line.empty() || line[0] == ';') continue;
        if (line.find('%') != std::string::npos) {
            if (!script::substitute(in, line, substituted)) {
                report_line(in, line);
                script::script_error_report(in, script::ReportBufferText, in.last_error, err::Class::Severe);
                finished = false;
                break;
            }
            line.swap(substituted);
        }
        const std::optional<std::size_t> pos = statement_start(line);
        if (!pos) continue;
        if (!execute_line(in, b, line, *pos)) {
            finished = false;
            break;
        }
    }
    // The loop is left by break, not return, so that the depth is lowered on those paths too.
    --in.run.depth;
    return finished;
}

err::Code evaluate(Interpreter& in, std::string_view statement, Value& out)
{
    Reader r(in, statement, 0);
    in.last_error = err::None;
    out.reset();
    if (r.next_token()) evaluate_statement(r, out);
    // An earlier error is kept; leftover text is reported only when the expression itself
    // succeeded.
    if (in.last_error == err::None && r.current.kind != TokenKind::End) in.last_error = err::PastExpectedEnd;
    return in.last_error;
}

} // namespace reference
