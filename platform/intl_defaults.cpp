#include "platform/intl_defaults.h"

#include <optional>
#include <vector>

namespace platform {

namespace {

enum class Field { Day, Month, Year, Hour24, Hour12, Minute, Other };

Field field_of(char conversion)
{
    switch (conversion) {
    case 'd': case 'e': return Field::Day;
    case 'm': case 'b': case 'B': case 'h': return Field::Month;
    case 'y': case 'Y': case 'C': case 'G': case 'g': return Field::Year;
    case 'H': case 'k': return Field::Hour24;
    case 'I': case 'l': return Field::Hour12;
    case 'M': return Field::Minute;
    default: return Field::Other;
    }
}

// The conversions that stand for several fields, as strftime defines them.
std::string_view expansion_of(char conversion)
{
    switch (conversion) {
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'r': return "%I:%M:%S %p";
    default: return {};
    }
}

// A format with its compound conversions written out and glibc's flags, widths and the E and
// O modifiers dropped ("%-d" is "%d", "%Ey" is "%y").
std::string plain_format(std::string_view format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        std::size_t at = i + 1;
        while (at < format.size() && std::string_view("-_0^#").find(format[at]) != std::string_view::npos) ++at;
        while (at < format.size() && format[at] >= '0' && format[at] <= '9') ++at;
        if (at < format.size() && (format[at] == 'E' || format[at] == 'O')) ++at;
        if (at == format.size()) break;
        const std::string_view compound = expansion_of(format[at]);
        if (!compound.empty()) {
            out += compound;
        } else {
            out += '%';
            out += format[at];
        }
        i = at;
    }
    return out;
}

// The fields of a plain format in order, each with the character written right after it.
struct Step {
    Field field;
    char next; // 0 at the end, or before another conversion
};

std::vector<Step> steps_of(const std::string& format)
{
    std::vector<Step> out;
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        const char c = format[i + 1];
        ++i;
        if (c == '%') continue;
        const char next = i + 1 < format.size() && format[i + 1] != '%' ? format[i + 1] : '\0';
        out.push_back({field_of(c), next});
    }
    return out;
}

// An ASCII punctuation character a separator may be, else nothing.
std::optional<std::string> separator(char c)
{
    const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
    if (!punctuation) return std::nullopt;
    return std::string(1, c);
}

void derive_date(const std::string& format, IntlDefaults& out)
{
    int day = -1, month = -1, year = -1, at = 0;
    std::optional<char> after_first;
    for (const Step& s : steps_of(plain_format(format))) {
        int* slot = s.field == Field::Day ? &day : s.field == Field::Month ? &month : s.field == Field::Year ? &year : nullptr;
        if (!slot || *slot >= 0) continue;
        if (!after_first) after_first = s.next;
        *slot = at++;
    }
    if (day < 0 || month < 0 || year < 0) return;
    out.date_order = year < day && year < month ? 2 : day < month ? 1 : 0;
    if (auto sep = separator(*after_first)) out.date_separator = *sep;
}

void derive_time(const std::string& format, IntlDefaults& out)
{
    for (const Step& s : steps_of(plain_format(format))) {
        if (s.field != Field::Hour24 && s.field != Field::Hour12) continue;
        out.time_format = s.field == Field::Hour24 ? 1 : 0;
        if (auto sep = separator(s.next)) out.time_separator = *sep;
        return;
    }
}

bool given(const char* value) { return value && *value; }

} // namespace

IntlDefaults intl_defaults_from(const LocaleFormats& formats)
{
    IntlDefaults out;
    derive_date(formats.date_format, out);
    derive_time(formats.time_format, out);
    if (!formats.am.empty()) out.am = formats.am;
    if (!formats.pm.empty()) out.pm = formats.pm;
    return out;
}

std::string time_locale_name(const char* lc_all, const char* lc_time, const char* lang)
{
    if (given(lc_all)) return lc_all;
    if (given(lc_time)) return lc_time;
    if (given(lang)) return lang;
    return "C";
}

bool is_c_locale(std::string_view name)
{
    if (name == "C" || name == "POSIX") return true;
    return name.substr(0, 2) == "C."; // C.UTF-8, C.utf8
}

} // namespace platform
