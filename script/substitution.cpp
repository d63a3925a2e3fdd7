#include "script/substitution.h"

#include "script/bounded_text.h"
#include "script/interpreter.h"

namespace script {
namespace {

constexpr std::size_t MaxLine = LineCapacity - 1;

bool fail(Interpreter& in, err::Code code)
{
    in.last_error = code;
    return false;
}

} // namespace

// line: { character | "%%" | "%" name "%" }; the result is not scanned again
bool substitute(Interpreter& in, std::string_view line, std::string& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c != '%' || (i + 1 < line.size() && line[i + 1] == '%')) {
            if (out.size() == MaxLine) return fail(in, err::SubstLineTooLong);
            out.push_back(c);
            i += c == '%' ? 2 : 1;
            continue;
        }
        const std::size_t start = i + 1;
        std::size_t end = start;
        while (end < line.size() && is_name_char(line[end])) {
            if (end - start == MaxNameLength) return fail(in, err::SubstNameTooLong);
            ++end;
        }
        if (end == start || end >= line.size() || line[end] != '%') return fail(in, err::SubstNoClosingPercent);
        if (in.vars.empty()) return fail(in, err::SubstNoVariables);
        auto text = variable_text(in, line.substr(start, end - start));
        if (!text) return fail(in, err::SubstUndefined);
        bounded_append(out, *text, LineCapacity);
        i = end + 1;
    }
    return true;
}

} // namespace script
