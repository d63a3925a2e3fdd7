#include "platform/case_folding.h"

#include "platform/ascii_case.h"
#include "platform/case_folding_table.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <iterator>

namespace platform {

char32_t fold_char(char32_t code)
{
    if (code < 0x80) return static_cast<unsigned char>(fold_case(static_cast<char>(code)));
    using case_folding::Run;
    const Run* end = std::end(case_folding::Runs);
    // The last run that starts at or before the character.
    const Run* run = std::upper_bound(std::begin(case_folding::Runs), end, code,
                                      [](char32_t c, const Run& r) { return c < r.first; });
    if (run == std::begin(case_folding::Runs)) return code;
    --run;
    if (code > run->last || (code - run->first) % run->step != 0) return code;
    return static_cast<char32_t>(static_cast<std::int32_t>(code) + run->delta);
}

namespace {

void append_folded(std::string& out, std::string_view name)
{
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x80) {
            out += fold_case(name[i]);
            ++i;
            continue;
        }
        const TextChar c = char_at(name, i);
        if (c.valid) append_utf8(out, fold_char(c.code));
        else out += name[i];
        i += c.length;
    }
}

} // namespace

std::string fold_name(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    append_folded(out, name);
    return out;
}

bool same_folded(std::string_view a, std::string_view b)
{
    // ASCII letters compare folded byte by byte; from the first other byte on the rest of
    // both is folded whole (a folded character may take fewer bytes: K KELVIN SIGN is "k").
    std::size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x80 || cb >= 0x80) break;
        if (fold_case(a[i]) != fold_case(b[i])) return false;
    }
    if (i == a.size() || i == b.size()) return a.size() == b.size();
    return fold_name(a.substr(i)) == fold_name(b.substr(i));
}

} // namespace platform
