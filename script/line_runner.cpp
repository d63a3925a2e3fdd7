// Runs a command block line by line: reads each line, lets the platform dispatch messages,
// substitutes %name% references and executes the statement, reporting its error.
#include "script/bounded_text.h"
#include "script/debug_step.h"
#include "script/evaluator.h"
#include "script/interpreter.h"
#include "script/substitution.h"
#include "script/symbol_table.h"
#include "shell/error_report.h"
#include "shell/messages.h"

#include <array>

namespace script {
namespace {

constexpr char CR = '\r', LF = '\n', CtrlZ = 26;
constexpr unsigned char JumpMarker = 0x9F;
constexpr std::size_t MaxLine = LineCapacity - 1;

// The bytes at which the line reader stops copying.
constexpr std::array<bool, 256> make_stops()
{
    std::array<bool, 256> t{};
    t[static_cast<unsigned char>(CR)] = t[static_cast<unsigned char>(LF)] = t[static_cast<unsigned char>(CtrlZ)] = true;
    return t;
}
constexpr auto line_stop = make_stops();

// Takes the next line from the command block: LF is skipped everywhere, leading blanks are
// skipped, CR or Ctrl-Z ends the line; a line stops at 256 characters and the rest of a longer
// one is read as the next line. False when the block is exhausted.
bool read_line(Interpreter& in, std::string& line)
{
    const std::string_view block = in.block;
    std::size_t pos = in.read_pos;
    if (pos >= block.size()) return false;
    line.clear();
    while (pos < block.size() && (is_blank(block[pos]) || block[pos] == LF)) ++pos;
    while (pos < block.size() && line.size() < MaxLine) {
        // Copy the run up to the next byte that needs a decision.
        std::size_t end = pos;
        const std::size_t limit = std::min(block.size(), pos + (MaxLine - line.size()));
        while (end < limit && !line_stop[static_cast<unsigned char>(block[end])]) ++end;
        line.append(block.substr(pos, end - pos));
        pos = end;
        if (pos >= block.size() || line.size() == MaxLine) break;
        const char c = block[pos++];
        if (c == CR || c == CtrlZ) break;
        // a line feed: skipped wherever it stands
    }
    in.read_pos = pos;
    // The line buffer is a C string: a NUL ends the line.
    line.resize(std::min(line.size(), line.find('\0')));
    return true;
}

void report_line(Interpreter& in, std::string_view line) { in.report_text.assign(bounded(line, ReportCapacity)); }

bool statement(Interpreter& in, Value& result);

// "execute": runs the rest of the line; an error there gets the "EXECUTE::" box instead of the
// script error report.
bool execute_rest(Interpreter& in, Value& result)
{
    Tokenizer& tok = in.tok;
    while (tok.pos < tok.line.size() && is_blank(tok.line[tok.pos])) ++tok.pos;
    const bool ok = statement(in, result);
    const err::Code code = in.last_error;
    if (ok || code < 1 || err::is_stop(code)) return ok;
    const std::string caption(bounded("EXECUTE::" + msg::load(code), LineCapacity));
    const bool was_on = in.svc.input.enable(true);
    const int answer = in.svc.dialogs.message_box(platform::Owner::MainWindow, bounded(tok.line, ReportCapacity), caption,
                                                  platform::mb::OkCancel | platform::mb::IconExclamation);
    if (answer == platform::button::Ok) {
        in.last_error = err::None;
        in.svc.input.enable(was_on);
        return true;
    }
    in.last_error = err::ExecuteCancelled;
    return false;
}

// statement: statement-word [ rest ] | expression
bool statement(Interpreter& in, Value& result)
{
    if (!next_token(in)) return false;
    const Token& t = in.tok.current;
    if (t.kind == TokenKind::String && t.text.empty()) {
        in.last_error = err::MissingStatement;
        return false;
    }
    if (t.kind == TokenKind::Keyword && symbol(t.id).kind == SymbolKind::Statement) {
        switch (t.id) {
        case sym::Beep: in.svc.dialogs.beep(); return true;
        case sym::Yield: pump_messages(in); return true;
        case sym::Exit: return false;
        case sym::Execute: return execute_rest(in, result);
        default: break; // "boop" goes on as an expression and fails there
        }
    }
    if (!evaluate_statement(in, result)) return false;
    if (in.tok.current.kind != TokenKind::End) {
        in.last_error = err::PastExpectedEnd;
        return false;
    }
    return true;
}

// A jump line: the four bytes after the marker carry the new read position, four bits each.
void jump(Interpreter& in, std::string_view line, std::size_t pos)
{
    std::size_t offset = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
        const auto b = pos + k < line.size() ? static_cast<unsigned char>(line[pos + k]) : 0u;
        offset = offset * 16 + (b & 0x0Fu);
    }
    in.read_pos = offset;
}

} // namespace

bool execute_line(Interpreter& in, std::string_view line, std::size_t pos)
{
    Value result;
    if (in.flags.debug) {
        if (!debug_step(in, line)) {
            in.kept_result.reset();
            return false;
        }
        in.last_statement.assign(line);
    } else {
        in.last_statement.clear();
    }
    in.kept_result.reset();
    start_line(in.tok, line, pos);
    in.last_error = err::None;
    bool ok = true;
    if (pos < line.size() && static_cast<unsigned char>(line[pos]) == JumpMarker)
        jump(in, line, pos);
    else
        ok = statement(in, result);
    in.kept_result = std::move(result);
    in.kept_error = in.last_error;

    const err::Code code = in.last_error;
    if (err::is_stop(code)) return false;
    if (code >= 1) {
        report_line(in, line);
        return shell::script_error_report(in, shell::ReportBufferText, code, err::class_of(code));
    }
    return ok;
}

bool run_lines(Interpreter& in, std::string_view block)
{
    in.block = block;
    in.read_pos = 0;
    in.running = true;
    bool finished = true;
    std::uint64_t lines = 0;
    while (read_line(in, in.line)) {
        if (in.cancel_after_lines != 0 && ++lines > in.cancel_after_lines) in.flags.cancel_request = true;
        if (!in.flags.exclusive) pump_messages(in);
        if (in.flags.cancel_request) {
            shell::script_error_report(in, msg::ExecutionTerminated, msg::ExecutionEnded, err::Class::Severe);
            finished = false;
            break;
        }
        if (in.line.empty() || in.line[0] == ';') continue;
        if (in.line.find('%') != std::string::npos) {
            if (!substitute(in, in.line, in.substituted)) {
                report_line(in, in.line);
                shell::script_error_report(in, shell::ReportBufferText, in.last_error, err::Class::Severe);
                finished = false;
                break;
            }
            in.line.swap(in.substituted);
        }
        std::size_t pos = 0;
        if (in.line[0] == ':') {
            while (pos < in.line.size() && !is_blank(in.line[pos])) ++pos;
            while (pos < in.line.size() && is_blank(in.line[pos])) ++pos;
            if (pos >= in.line.size() || in.line[pos] == ';') continue;
        }
        if (!execute_line(in, in.line, pos)) {
            finished = false;
            break;
        }
    }
    in.running = false;
    in.block = {};
    return finished;
}

} // namespace script
