#include "script/substitution.h"

#include "script/bounded_text.h"
#include "script/interpreter.h"

#include <algorithm>
#include <charconv>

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
            if (end - start == MaxNameLength) return fail(in, err::SubstNameTooLong);
            ++end;
        }
        if (end == start || end >= line.size() || line[end] != '%') return fail(in, err::SubstNoClosingPercent);
        if (in.vars.empty()) return fail(in, err::SubstNoVariables);
        const Variable* v = in.vars.find(line.substr(start, end - start));
        if (!v || v->type == 0) return fail(in, err::SubstUndefined);
        if (v->type & vflag::String) {
            bounded_append(out, v->text, LineCapacity);
        } else {
            char digits[16];
            const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, v->integer);
            (void)ec;
            bounded_append(out, std::string_view(digits, static_cast<std::size_t>(last - digits)), LineCapacity);
        }
        i = end + 1;
    }
    return true;
}

} // namespace script
