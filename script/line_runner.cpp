// Runs a command block line by line: reads each line, lets the platform dispatch messages,
// substitutes %name% references and executes the statement, reporting its error.
#include "script/bounded_text.h"
#include "script/compact_line.h"
#include "script/debug_step.h"
#include "script/evaluator.h"
#include "script/fast_statement.h"
#include "script/interpreter.h"
#include "script/substitution.h"
#include "script/symbol_table.h"
#include "script/error_report.h"
#include "script/messages.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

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

// The bytes that end a line or need the full line reader (a line feed, a NUL).
constexpr std::array<bool, 256> make_breaks()
{
    std::array<bool, 256> t = make_stops();
    t[0] = true;
    return t;
}
constexpr auto line_break = make_breaks();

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

// The next line as a view of the block where it needs no copy: after the leading blanks and
// line feeds, a run of at most 255 characters ended by CR, Ctrl-Z, the limit or the block's
// end, with no line feed or NUL inside. Any other
// line is read into the line buffer. False when the block is exhausted.
bool next_line(Interpreter& in, std::string_view& line)
{
    const std::string_view block = in.block;
    std::size_t pos = in.read_pos;
    if (pos >= block.size()) return false;
    if (!in.fast_statements) {
        if (!read_line(in, in.line)) return false;
        line = in.line;
        return true;
    }
    while (pos < block.size() && (is_blank(block[pos]) || block[pos] == LF)) ++pos;
    const char* const data = block.data();
    const std::size_t limit = std::min(block.size(), pos + MaxLine);
    std::size_t end = pos;
    // Eight bytes at a time while none of them is a control character (every byte that ends
    // a line or needs the full reader is one), then byte by byte.
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    while (end + 8 <= limit) {
        std::uint64_t word;
        std::memcpy(&word, data + end, 8);
        const std::uint64_t controls = (word - 0x20 * ones) & ~word & highs;
        if (controls == 0) {
            end += 8;
            continue;
        }
        // On a little-endian machine the lowest flagged byte is the first control character
        // (a false flag can only stand above a true one); a tab goes on.
        if constexpr (std::endian::native != std::endian::little) break;
        end += static_cast<std::size_t>(std::countr_zero(controls)) / 8;
        if (line_break[static_cast<unsigned char>(data[end])]) break;
        ++end;
    }
    while (end < limit && !line_break[static_cast<unsigned char>(data[end])]) ++end;
    if (end == limit) {
        line = block.substr(pos, end - pos);
        in.read_pos = end;
        return true;
    }
    if (data[end] == CR || data[end] == CtrlZ) {
        line = block.substr(pos, end - pos);
        in.read_pos = end + 1;
        return true;
    }
    if (!read_line(in, in.line)) return false;
    line = in.line;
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
    in.svc.dialogs.note_error({code, msg::load(code), 0, platform::ErrorEffect::StopsOnCancel});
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
    in.jumped = true;
}

// Runs one line from a position, through its compact form when it has one.
bool execute_line_form(Interpreter& in, std::string_view line, std::size_t pos, CompactLine* compact)
{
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
    if (pos < line.size() && static_cast<unsigned char>(line[pos]) == JumpMarker) {
        jump(in, line, pos);
    } else if (in.fast_statements &&
               (compact ? run_compact_integers(in, *compact, in.kept_result) : fast_statement(in, line, pos, in.kept_result))) {
        // The quick ways write the result in place: nothing else runs while they read the line.
    } else {
        // Functions run while the line is read: the result is kept once the statement is done.
        Value result;
        ok = compact ? run_compact(in, *compact, result) : statement(in, result);
        in.kept_result = std::move(result);
    }
    in.kept_error = in.last_error;

    const err::Code code = in.last_error;
    if (err::is_stop(code)) return false;
    if (code >= 1) {
        report_line(in, line);
        return script::script_error_report(in, script::ReportBufferText, code, err::class_of(code));
    }
    return ok;
}

// The position after a leading ":" word; nothing when the line holds no statement after it.
std::optional<std::size_t> statement_start(std::string_view line)
{
    std::size_t pos = 0;
    if (!line.empty() && line[0] == ':') {
        while (pos < line.size() && !is_blank(line[pos])) ++pos;
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] == ';') return std::nullopt;
    }
    return pos;
}

// The cached line at a read position, read from the block the first time; nothing when the
// block is exhausted there.
CachedLine* cached_line(Interpreter& in, std::size_t pos)
{
    auto& lines = in.line_cache.lines;
    if (auto it = lines.find(pos); it != lines.end()) return &it->second;
    const std::size_t saved = in.read_pos;
    in.read_pos = pos;
    std::string text;
    if (!read_line(in, text)) {
        in.read_pos = saved;
        return nullptr;
    }
    CachedLine line;
    line.next_pos = in.read_pos;
    in.read_pos = saved;
    line.skipped = text.empty() || text[0] == ';';
    line.substituted = text.find('%') != std::string::npos;
    line.text = std::move(text);
    return &lines.emplace(pos, std::move(line)).first->second;
}

// Substitution changes the text of a line on every pass now and then; one whose text keeps
// changing is not worth compiling again each time.
constexpr unsigned CompileLimit = 4;

void prepare(CachedLine& line, const std::string& text)
{
    line.prepared = true;
    line.compact.reset();
    const std::optional<std::size_t> pos = statement_start(text);
    line.nothing_to_run = !pos;
    line.pos = pos.value_or(0);
    const bool jump_line = pos && *pos < text.size() && static_cast<unsigned char>(text[*pos]) == JumpMarker;
    line.jumps = jump_line;
    if (pos && !jump_line && line.changes < CompileLimit) line.compact = compile_line(text, *pos);
}

// One pass over a cached line; false when the run stops.
bool run_cached(Interpreter& in, CachedLine& line)
{
    if (line.skipped) return true;
    const std::string* text = &line.text;
    if (line.substituted) {
        if (!line.planned && in.fast_statements) {
            line.plan = plan_substitution(line.text);
            line.planned = true;
            line.jump_by_reference = line.plan && line.plan->parts.size() == 2 && !line.plan->parts[0].reference &&
                                     line.plan->parts[0].length == 1 && line.plan->parts[1].reference &&
                                     static_cast<unsigned char>(line.text[0]) == JumpMarker;
        }
        // What substituting the line and running it as a jump line does, when nothing fails.
        std::size_t offset = 0;
        if (line.jump_by_reference && line.prepared && in.fast_statements && !in.flags.debug &&
            planned_jump(in.vars, *line.plan, line.text, offset)) {
            in.read_pos = offset;
            in.jumped = true;
            in.last_statement.clear();
            in.kept_result.reset();
            in.last_error = err::None;
            in.kept_error = err::None;
            return true;
        }
        const bool quick = line.plan && in.fast_statements && substitute_planned(in, *line.plan, line.text, in.substituted);
        if (!quick && !substitute(in, line.text, in.substituted)) {
            report_line(in, line.text);
            script::script_error_report(in, script::ReportBufferText, in.last_error, err::Class::Severe);
            return false;
        }
        if (!line.prepared || in.substituted != line.executed) {
            if (line.prepared) ++line.changes;
            line.executed.swap(in.substituted);
            prepare(line, line.executed);
        }
        text = &line.executed;
    } else if (!line.prepared) {
        prepare(line, line.text);
    }
    if (line.nothing_to_run) return true;
    if ((line.compact || line.jumps) && in.fast_statements && !in.flags.debug) {
        // What execute_line_form does for a jump line, and for a line of plain integers that
        // runs without error.
        in.last_statement.clear();
        in.kept_result.reset();
        if (line.jumps || run_compact_integers(in, *line.compact, in.kept_result)) {
            if (line.jumps) jump(in, *text, line.pos);
            in.last_error = err::None;
            in.kept_error = err::None;
            return true;
        }
    }
    return execute_line_form(in, *text, line.pos, line.compact ? &*line.compact : nullptr);
}

} // namespace

bool execute_line(Interpreter& in, std::string_view line, std::size_t pos)
{
    return execute_line_form(in, line, pos, nullptr);
}

bool run_lines(Interpreter& in, std::string_view block)
{
    // A run inside a run (the state is not re-entrant) reads its lines without the cache.
    const bool use_cache = in.compact_forms && !in.running;
    LineCache& cache = in.line_cache;
    // The cache holds the lines of the last block that jumped; a block of other bytes runs
    // without it until it jumps itself.
    bool cached_mode = use_cache && cache.active && std::string_view(cache.block) == block;
    in.block = block;
    in.read_pos = 0;
    in.running = true;
    in.jumped = false;
    bool finished = true;
    std::uint64_t lines = 0;
    CachedLine* previous = nullptr;
    std::string_view line; // the line being run: a view of the block or of the line buffer
    for (;;) {
        CachedLine* cached = nullptr;
        if (cached_mode) {
            // The line after the previous one is remembered, for either way it went on.
            const std::size_t pos = in.read_pos;
            if (previous && pos == previous->next_pos && previous->next) {
                cached = previous->next;
            } else if (previous && previous->jump_line && pos == previous->jump_pos) {
                cached = previous->jump_line;
            } else {
                cached = cached_line(in, pos);
                if (previous && cached) {
                    if (pos == previous->next_pos) {
                        previous->next = cached;
                    } else {
                        previous->jump_pos = pos;
                        previous->jump_line = cached;
                    }
                }
            }
            if (!cached) break;
            previous = cached;
            in.read_pos = cached->next_pos;
        } else if (!next_line(in, line)) {
            break;
        }
        if (in.cancel_after_lines != 0 && ++lines > in.cancel_after_lines) in.flags.cancel_request = true;
        if (!in.flags.exclusive) pump_messages(in);
        if (in.flags.cancel_request) {
            script::script_error_report(in, msg::ExecutionTerminated, msg::ExecutionEnded, err::Class::Severe);
            finished = false;
            break;
        }
        if (cached) {
            if (!run_cached(in, *cached)) {
                finished = false;
                break;
            }
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line.find('%') != std::string_view::npos) {
            if (!substitute(in, line, in.substituted)) {
                report_line(in, line);
                script::script_error_report(in, script::ReportBufferText, in.last_error, err::Class::Severe);
                finished = false;
                break;
            }
            in.line.swap(in.substituted);
            line = in.line;
        }
        const std::optional<std::size_t> pos = statement_start(line);
        if (!pos) continue;
        const bool ok = execute_line_form(in, line, *pos, nullptr);
        // From the first jump on, lines may run again: keep them.
        if (use_cache && in.jumped && !cached_mode) {
            cache.clear();
            cache.block.assign(block);
            cache.active = true;
            cached_mode = true;
        }
        if (!ok) {
            finished = false;
            break;
        }
    }
    in.running = false;
    in.block = {};
    return finished;
}

} // namespace script
