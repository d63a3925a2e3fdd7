#include "script/substitution.h"

#include "script/bounded_text.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"

#include <algorithm>

namespace script {
namespace {

constexpr std::size_t MaxLine = LineCapacity - 1;

} // namespace

// line: { character | "%%" | "%" name "%" }; the result is not scanned again
bool substitute(Interpreter& in, std::string_view line, std::string& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        // The run of ordinary characters up to the next "%".
        const std::size_t percent = std::min(line.find('%', i), line.size());
        // Tested before appending, so literal text is refused rather than cut when it would pass
        // MaxLine.
        if (out.size() + (percent - i) > MaxLine) return fail(in, err::SubstLineTooLong);
        out.append(line.substr(i, percent - i));
        i = percent;
        if (i == line.size()) break;
        if (i + 1 < line.size() && line[i + 1] == '%') {
            if (out.size() == MaxLine) return fail(in, err::SubstLineTooLong);
            out.push_back('%');
            i += 2;
            continue;
        }
        const std::size_t start = i + 1;
        std::size_t end = start;
        while (end < line.size() && is_name_char(line[end])) {
            // Reached only when one more name character follows a name of full length; a name of
            // exactly MaxNameLength passes.
            if (end - start == MaxNameLength) return fail(in, err::SubstNameTooLong);
            ++end;
        }
        // Covers a "%" with no name after it, a name that runs to the end of the line, and a name
        // stopped by some other character.
        if (end == start || end >= line.size() || line[end] != '%') return fail(in, err::SubstNoClosingPercent);
        if (in.vars.empty()) return fail(in, err::SubstNoVariables);
        const Variable* v = in.vars.find(line.substr(start, end - start));
        if (!v || v->type == 0) return fail(in, err::SubstUndefined);
        char digits[16];
        // Unlike literal text, a long variable text raises no error at this step.
        bounded_append(out, substituted_text(*v, digits), LineCapacity);
        i = end + 1;
    }
    return true;
}

std::optional<SubstitutionPlan> plan_substitution(std::string_view line)
{
    // For "a%%b%x%" the parts are the runs at 0, 1 and 3, each of length 1, and a reference with
    // its name at 5, length 1.
    SubstitutionPlan plan;
    auto run = [&](std::size_t begin, std::size_t length) {
        if (length != 0) plan.parts.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(length), false});
    };
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t percent = std::min(line.find('%', i), line.size());
        run(i, percent - i);
        i = percent;
        if (i == line.size()) break;
        if (i + 1 < line.size() && line[i + 1] == '%') {
            // Points at the first "%" of the pair in the line itself. The plan holds no text of
            // its own, so it must be replayed with the same line.
            run(i, 1); // "%%" gives one "%"
            i += 2;
            continue;
        }
        const std::size_t start = i + 1;
        std::size_t end = start;
        while (end < line.size() && is_name_char(line[end])) {
            if (end - start == MaxNameLength) return std::nullopt;
            ++end;
        }
        if (end == start || end >= line.size() || line[end] != '%') return std::nullopt;
        plan.parts.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start), true});
        i = end + 1;
    }
    return plan;
}

bool substitute_planned(Interpreter& in, SubstitutionPlan& plan, std::string_view line, std::string& out)
{
    out.clear();
    for (SubstitutionPlan::Part& part : plan.parts) {
        if (!part.reference) {
            if (out.size() + part.length > MaxLine) return false;
            out.append(line.data() + part.begin, part.length);
            continue;
        }
        if (in.vars.empty()) return false;
        const Variable* v = planned_variable(in.vars, part, line);
        // Out may already hold the earlier parts here, so the caller must not use it after false.
        if (!v) return false;
        char digits[16];
        bounded_append(out, substituted_text(*v, digits), LineCapacity);
    }
    return true;
}

} // namespace script
