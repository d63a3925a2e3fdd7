// Runs a command block line by line: reads each line, lets the platform dispatch messages,
// substitutes %name% references, finds the line's compiled form and runs it, reporting its
// error.
#include "script/bounded_text.h"
#include "script/compiler.h"
#include "script/error_report.h"
#include "script/executor.h"
#include "script/step_loop.h"
#include "script/interpreter.h"
#include "script/messages.h"
#include "script/substitution.h"
#include "script/tokenizer.h"
#include "script/workspace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace script {
namespace {

constexpr char CR = '\r', LF = '\n', CtrlZ = 26;
constexpr std::size_t MaxLine = LineCapacity - 1;

// The bytes at which a line view stops: the ends of a line, and a line feed or a NUL, which
// need the line copied.
constexpr std::array<bool, 256> make_breaks()
{
    std::array<bool, 256> t{};
    for (char c : {CR, LF, CtrlZ, '\0'}) t[static_cast<unsigned char>(c)] = true;
    return t;
}
constexpr auto line_break = make_breaks();

// The end of the run of at most `limit` bytes from pos that holds no line break, eight bytes
// at a time while none of them is a control character (every break is one).
std::size_t plain_run(const char* data, std::size_t pos, std::size_t limit)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::size_t end = pos;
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
        if (line_break[static_cast<unsigned char>(data[end])]) return end;
        ++end;
    }
    while (end < limit && !line_break[static_cast<unsigned char>(data[end])]) ++end;
    return end;
}

// Takes the next line from the command block: line feeds are skipped wherever they stand,
// leading blanks are skipped, CR or Ctrl-Z ends the line and is consumed; a line stops at 256
// characters, the rest of a longer one being read as the next line; a NUL ends what the line
// holds. The line views the block, or the buffer when a line feed or a NUL stands inside it.
// False when the block is exhausted.
bool read_line(std::string_view block, std::size_t& read_pos, std::string& buffer, std::string_view& line)
{
    std::size_t pos = read_pos;
    if (pos >= block.size()) return false;
    while (pos < block.size() && (is_blank(block[pos]) || block[pos] == LF)) ++pos;
    const char* const data = block.data();
    const std::size_t start = pos;
    const std::size_t end = plain_run(data, start, std::min(block.size(), start + MaxLine));
    if (end == block.size() || end == start + MaxLine || data[end] == CR || data[end] == CtrlZ) {
        line = block.substr(start, end - start);
        read_pos = end < block.size() && end < start + MaxLine ? end + 1 : end;
        return true;
    }
    // A line feed or a NUL inside: the line is copied, skipping the line feeds.
    buffer.assign(block.substr(start, end - start));
    pos = end;
    while (pos < block.size() && buffer.size() < MaxLine) {
        const char c = block[pos++];
        if (c == CR || c == CtrlZ) break;
        if (c != LF) buffer.push_back(c);
    }
    read_pos = pos;
    buffer.resize(std::min(buffer.size(), buffer.find('\0')));
    line = buffer;
    return true;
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

void report_line(Interpreter& in, std::string_view line) { in.run.report_text.assign(bounded(line, ReportCapacity)); }

// The cancel request seen before a line stops the run with its report.
bool cancelled(Interpreter& in)
{
    script_error_report(in, msg::ExecutionTerminated, msg::ExecutionEnded, err::Class::Severe);
    return false;
}

// A substitution error always stops the run.
bool substitution_failed(Interpreter& in, std::string_view line)
{
    report_line(in, line);
    script_error_report(in, ReportBufferText, in.last_error, err::Class::Severe);
    return false;
}

bool jumps(const Form& form) { return form.steps.front().op == Op::Jump; }

// The form of a statement text: from the cache, or compiled and kept there when met before;
// else compiled into the run's own form.
Form& form_of(Workspace& work, RunLevel& level, std::string_view statement)
{
    const std::uint64_t hash = text_hash(statement);
    if (Form* form = work.forms.find(statement, hash)) return *form;
    if (work.forms.full() || !work.forms.met_before(hash)) {
        compile(statement, 0, level.scratch);
        return level.scratch;
    }
    Form form;
    compile(statement, 0, form);
    return *work.forms.keep(statement, hash, std::move(form));
}

// --- the lines of a block that jumps -----------------------------------------------------

// The cached line at a read position, read from the block the first time; nothing when the
// block is exhausted there.
CachedLine* cached_line(LineCache& cache, RunLevel& level, std::string_view block, std::size_t pos)
{
    if (auto it = cache.at.find(pos); it != cache.at.end()) return it->second;
    std::size_t next = pos;
    std::string_view text;
    if (!read_line(block, next, level.line, text)) return nullptr;
    CachedLine& line = cache.lines.emplace_back();
    line.next_pos = next;
    line.text.assign(text);
    cache.at.emplace(pos, &line);
    return &line;
}

// The line at a read position after the previous one: remembered for either way the previous
// one went on.
[[gnu::noinline]] CachedLine* find_cached(LineCache& cache, RunLevel& level, std::string_view block, CachedLine* previous,
                                          std::size_t pos)
{
    CachedLine* line = cached_line(cache, level, block, pos);
    if (previous && line) {
        if (pos == previous->next_pos) {
            previous->next = line;
        } else {
            previous->jump_pos = pos;
            previous->jump_line = line;
        }
    }
    return line;
}

// The form of a cached line's statement text: the cache's, or the line's own; the frame grows
// to it. False when no statement follows the ":" word.
bool prepare(Workspace& work, RunLevel& level, CachedLine& line, std::string_view text)
{
    const std::optional<std::size_t> pos = statement_start(text);
    if (!pos) return false;
    const std::string_view statement = text.substr(*pos);
    line.form = work.forms.find(statement, text_hash(statement));
    if (!line.form) {
        if (!line.own) line.own = std::make_unique<Form>();
        compile(statement, 0, *line.own);
        line.form = line.own.get();
    }
    if (level.frame.size() < line.form->cells) level.frame.resize(line.form->cells);
    return true;
}

// The first look at a cached line: what it is, and its form when it has one of its own.
void classify(Workspace& work, RunLevel& level, CachedLine& line)
{
    const std::string_view text = line.text;
    if (text.empty() || text[0] == ';') {
        line.kind = LineKind::Skip;
        return;
    }
    if (text.find('%') == std::string_view::npos) {
        line.kind = prepare(work, level, line, text) ? LineKind::Statement : LineKind::Skip;
        return;
    }
    line.kind = LineKind::Substituted;
    line.plan = plan_substitution(text);
    const std::optional<std::size_t> pos = statement_start(text);
    if (!line.plan || !pos || *pos >= text.size() || static_cast<unsigned char>(text[*pos]) != JumpMarker) return;
    // The ":" word and the blanks before the marker must come through the substitution as
    // they are, so that the statement starts at the marker whatever the references give.
    if (text.find('%') < *pos || (*pos > 0 && !is_blank(text[*pos - 1]))) return;
    // The marker and one reference after it, nothing else: the offset is read from the
    // variable. Any other shape is substituted as a whole.
    const auto& parts = line.plan->parts;
    if (parts.size() != 2 || parts[0].reference || parts[0].begin + parts[0].length != *pos + 1 || !parts[1].reference) return;
    line.kind = LineKind::JumpReference;
    line.jump_marker = *pos;
    line.jump_form.steps = {Step{Op::Jump}, Step{Op::End}};
}

// The decimal digits of 0 to 99, two by two.
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

// Writes the digits of 0 <= n < 10000 from b on, as many as it has.
[[gnu::always_inline]] inline void write_digits(std::uint32_t n, unsigned char* b)
{
    auto pair = [&](std::uint32_t two, unsigned char* at) {
        at[0] = static_cast<unsigned char>(DigitPairs[2 * two]);
        at[1] = static_cast<unsigned char>(DigitPairs[2 * two + 1]);
    };
    if (n < 10) {
        b[0] = static_cast<unsigned char>('0' + n);
    } else if (n < 100) {
        pair(n, b);
    } else {
        const std::uint32_t high = n / 100, low = n - high * 100;
        if (n < 1000) {
            b[0] = static_cast<unsigned char>('0' + high);
            pair(low, b + 1);
        } else {
            pair(high, b);
            pair(low, b + 2);
        }
    }
}

// The first characters of an integer's decimal text, at most four: the bytes a jump takes
// from it, into bytes that are 0.
[[gnu::always_inline]] inline void leading_digits(std::int32_t n, unsigned char (&bytes)[4])
{
    std::uint32_t u = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    if (n < 0) {
        while (u >= 1000) u /= 10;
        bytes[0] = '-';
        write_digits(u, bytes + 1);
        return;
    }
    while (u >= 10000) u /= 10;
    write_digits(u, bytes);
}

// A jump line of the marker and one reference: its four bytes are the first of the
// variable's text, as far as the line has room for them. False when the variable is missing
// or has no value (the substitution must then run, to report it).
[[gnu::always_inline]] inline bool offset_of_one(VariableStore& vars, CachedLine& line, std::size_t& offset)
{
    const Variable* v = planned_variable(vars, line.plan->parts[1], line.text);
    if (!v) return false;
    unsigned char bytes[4] = {};
    if (v->type & vflag::String) {
        const std::size_t n = std::min<std::size_t>(v->text.size(), 4);
        for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<unsigned char>(v->text[k]);
    } else {
        leading_digits(v->integer, bytes);
    }
    // A marker near the end of the line leaves room for fewer bytes.
    for (std::size_t k = MaxLine - (line.jump_marker + 1); k < 4; ++k) bytes[k] = 0;
    offset = jump_offset(bytes);
    return true;
}

// A substituted line's pass: the substitution, then the form of its text (compiled again
// when the text changed). False when the run stops.
[[gnu::noinline]] bool run_substituted(Interpreter& in, RunLevel& level, CachedLine& line, std::size_t& read_pos)
{
    std::string& out = level.substituted;
    const bool quick = line.plan && substitute_planned(in, *line.plan, line.text, out);
    if (!quick && !substitute(in, line.text, out)) return substitution_failed(in, line.text);
    if (!line.prepared || out != line.last) {
        line.last.swap(out);
        line.prepared = true;
        line.runs = prepare(*in.work, level, line, line.last);
    }
    if (!line.runs) return true;
    return steps::execute_line_form(in, level.frame, line.last, *line.form, read_pos);
}

// The lines of a block that jumps, from a read position, each read and compiled once: the
// pass over a line is the checks between lines and its form's steps, in one loop.
bool run_cached_lines(Interpreter& in, RunLevel& level, LineCache& cache, std::string_view block, std::size_t pos,
                      std::uint64_t count)
{
    Workspace& work = *in.work;
    CachedLine* line = nullptr;
    for (;;) {
        CachedLine* next = nullptr;
        if (line) [[likely]] {
            if (pos == line->next_pos)
                next = line->next;
            else if (pos == line->jump_pos)
                next = line->jump_line;
        }
        if (!next) [[unlikely]] {
            next = find_cached(cache, level, block, line, pos);
            if (!next) return true;
        }
        line = next;
        pos = line->next_pos;
        in.run.read_pos = pos;
        if (in.test.cancel_after_lines != 0 && ++count > in.test.cancel_after_lines) in.flags.cancel_request = true;
        if (!in.flags.exclusive && in.svc.pump.may_be_waiting()) pump_messages(in);
        if (in.flags.cancel_request) [[unlikely]]
            return cancelled(in);
        if (line->kind == LineKind::Statement) [[likely]] {
            if (!steps::execute_cells(in, level.frame.data(), line->text, *line->form, pos)) return false;
            continue;
        }
        for (;;) {
            switch (line->kind) {
            case LineKind::Statement:
                if (!steps::execute_cells(in, level.frame.data(), line->text, *line->form, pos)) return false;
                break;
            case LineKind::JumpReference: {
                std::size_t offset = 0;
                if (!in.flags.debug && offset_of_one(in.vars, *line, offset)) {
                    line->jump_form.steps[0].x = static_cast<std::int32_t>(offset);
                    if (!steps::execute_cells(in, level.frame.data(), line->text, line->jump_form, pos)) return false;
                    break;
                }
                [[fallthrough]];
            }
            case LineKind::Substituted: {
                // The line runs apart; only its jump, if any, comes back.
                std::size_t next_pos = pos;
                if (!run_substituted(in, level, *line, next_pos)) return false;
                pos = next_pos;
                break;
            }
            case LineKind::Skip: break;
            case LineKind::Fresh:
                // The first look at the line; then it runs as what it is.
                classify(work, level, *line);
                continue;
            }
            break;
        }
    }
}

// A run under way: the next run level, left again however the run ends.
class RunScope {
public:
    RunScope(Interpreter& in, std::string_view block)
        : m_in(in), m_outer_block(in.run.block), m_outer_pos(in.run.read_pos)
    {
        Workspace& work = *in.work;
        // Before the outermost run nothing holds a form: a full cache starts again.
        if (in.run.depth == 0 && work.forms.full()) {
            work.forms.clear();
            work.lines.clear();
        }
        if (work.levels.size() <= static_cast<std::size_t>(in.run.depth)) work.levels.emplace_back();
        m_level = &work.levels[static_cast<std::size_t>(in.run.depth)];
        ++in.run.depth;
        in.run.block = block;
        in.run.read_pos = 0;
    }
    ~RunScope()
    {
        --m_in.run.depth;
        m_in.run.block = m_outer_block;
        m_in.run.read_pos = m_outer_pos;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    RunLevel& level() { return *m_level; }
    bool outermost() const { return m_in.run.depth == 1; }

private:
    Interpreter& m_in;
    std::string_view m_outer_block;
    std::size_t m_outer_pos;
    RunLevel* m_level;
};

} // namespace

bool execute_line(Interpreter& in, std::string_view line, std::size_t pos)
{
    Form form;
    compile(line, pos, form);
    std::vector<Value> frame;
    std::size_t read_pos = 0;
    return execute_form(in, frame, line, form, read_pos);
}

bool run_lines(Interpreter& in, std::string_view block)
{
    RunScope scope(in, block);
    RunLevel& level = scope.level();
    Workspace& work = *in.work;
    LineCache& cache = work.lines;
    // The cache holds the lines of the last block that jumped, for the outermost run only; a
    // block of other bytes runs without it until it jumps itself.
    if (scope.outermost() && cache.active && std::string_view(cache.block) == block)
        return run_cached_lines(in, level, cache, block, 0, 0);
    std::size_t read_pos = 0;
    std::uint64_t count = 0;
    std::string_view text;
    while (read_line(block, read_pos, level.line, text)) {
        in.run.read_pos = read_pos;
        if (in.test.cancel_after_lines != 0 && ++count > in.test.cancel_after_lines) in.flags.cancel_request = true;
        if (!in.flags.exclusive && in.svc.pump.may_be_waiting()) pump_messages(in);
        if (in.flags.cancel_request) return cancelled(in);
        if (text.empty() || text[0] == ';') continue;
        if (text.find('%') != std::string_view::npos) {
            if (!substitute(in, text, level.substituted)) return substitution_failed(in, text);
            text = level.substituted;
        }
        const std::optional<std::size_t> pos = statement_start(text);
        if (!pos) continue;
        Form& form = form_of(work, level, text.substr(*pos));
        const bool jump = jumps(form);
        if (!steps::execute_line_form(in, level.frame, text, form, read_pos)) return false;
        // From the first jump on, lines may run again: keep them.
        if (jump && scope.outermost()) {
            cache.clear();
            cache.block.assign(block);
            cache.active = true;
            return run_cached_lines(in, level, cache, block, read_pos, count);
        }
    }
    return true;
}

} // namespace script
