// %name% substitution of variable texts into a command line before it runs.
#pragma once
#include "script/variable_store.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct Interpreter;

// Writes the substituted line into out; false with the last error code set on failure.
bool substitute(Interpreter& in, std::string_view line, std::string& out);

// A line's substitution worked out once: its runs of text and its references, each remembering
// the variable it last found (valid while the store's removal count stays the same).
struct SubstitutionPlan {
    struct Part {
        std::uint32_t begin = 0, length = 0; // of the line: a run of text, or the reference's name
        bool reference = false;
        Variable* variable = nullptr;
        std::uint64_t removals = 0;
    };
    std::vector<Part> parts;
};

// The plan of a line whose references are all well formed; nothing for any other line (its
// substitution fails somewhere, which substitute() reports).
std::optional<SubstitutionPlan> plan_substitution(std::string_view line);

// Substitutes by the plan of the same line into out; false, with no error code set, wherever
// substitute() would fail: it must then be run to report the failure.
bool substitute_planned(Interpreter& in, SubstitutionPlan& plan, std::string_view line, std::string& out);

// The text a variable with a value gives in a substitution: its string, or its integer in
// decimal digits written into digits.
inline std::string_view substituted_text(const Variable& variable, char (&digits)[16])
{
    if (variable.type & vflag::String) return variable.text;
    const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, variable.integer);
    (void)ec;
    return std::string_view(digits, static_cast<std::size_t>(last - digits));
}

// The variable a reference of a plan names, found again after a removal; nothing when it is
// missing or has no value.
[[gnu::always_inline]] inline const Variable* planned_variable(VariableStore& vars, SubstitutionPlan::Part& part, std::string_view line)
{
    if (!part.variable || part.removals != vars.removals()) {
        part.variable = vars.find(line.substr(part.begin, part.length));
        part.removals = vars.removals();
    }
    const Variable* v = part.variable;
    return v && v->type != 0 ? v : nullptr;
}

} // namespace script
