#include "platform/split_list.h"

namespace platform {

namespace {

constexpr char Quote = '"';
// What makes a name need quotes in a list: the separators of every list of names, and the quote.
constexpr std::string_view ListSpecials = " \t,;\"";

bool is_separator(char c, std::string_view separators) { return separators.find(c) != std::string_view::npos; }

// One entry starting at pos (not a separator); pos is left after it, and left_open tells
// whether it ended inside a quoted part.
std::string entry_at(std::string_view list, std::string_view separators, std::size_t& pos, bool& left_open)
{
    std::string out;
    bool quoted = false;
    for (; pos < list.size(); ++pos) {
        const char c = list[pos];
        if (c == Quote) {
            if (quoted && pos + 1 < list.size() && list[pos + 1] == Quote) {
                out += Quote;
                ++pos;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if (!quoted && is_separator(c, separators)) break;
        out += c;
    }
    left_open = quoted;
    return out;
}

std::string_view trimmed(std::string_view text, std::string_view separators)
{
    const std::size_t first = text.find_first_not_of(separators);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(separators) - first + 1);
}

} // namespace

std::vector<std::string> split_list(std::string_view list, std::string_view separators)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < list.size()) {
        const std::size_t start = list.find_first_not_of(separators, pos);
        // Only separators are left: "a, b, " split at comma and blank ends here with two entries.
        if (start == std::string_view::npos) break;
        std::size_t end = list.find_first_of(separators, start);
        if (end == std::string_view::npos) end = list.size();
        out.emplace_back(list.substr(start, end - start));
        pos = end;
    }
    return out;
}

std::vector<std::string> split_names(std::string_view list, std::string_view separators)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < list.size()) {
        if (is_separator(list[pos], separators)) {
            ++pos;
            continue;
        }
        bool left_open = false;
        out.push_back(entry_at(list, separators, pos, left_open));
    }
    return out;
}

std::vector<std::string> name_list(std::string_view list, std::string_view separators, const NamesOne& names_one)
{
    const std::string_view inner = trimmed(list, separators);
    // Without a separator or a quote inside, the list is one entry whichever way it is read.
    const bool splits = list.find_first_of(separators) != std::string_view::npos || list.find(Quote) != std::string_view::npos;
    const bool pattern = list.find_first_of("*?") != std::string_view::npos;
    if (splits && !pattern && !inner.empty()) {
        if (names_one(list)) return {std::string(list)};
        if (inner.size() != list.size() && names_one(inner)) return {std::string(inner)};
    }
    // A pattern whose directory holds a separator and exists is one pattern: the directory of
    // "C:\My Documents\*.txt" is never cut into C:\My and Documents\*.txt. A separator
    // in the last part alone ("*.bak *.tmp") still makes a list.
    if (splits && pattern && !inner.empty()) {
        const std::size_t slash = inner.find_last_of("\\/");
        const std::string_view directory = slash == std::string_view::npos ? std::string_view() : inner.substr(0, slash);
        if (directory.find_first_of(separators) != std::string_view::npos && directory.find(Quote) == std::string_view::npos &&
            directory.find_first_of("*?") == std::string_view::npos && names_one(directory))
            return {std::string(inner)};
    }
    return split_names(list, separators);
}

std::string quoted_name(std::string_view name)
{
    if (name.find_first_of(ListSpecials) == std::string_view::npos) return std::string(name);
    std::string out;
    out.reserve(name.size() + 2);
    out += Quote;
    for (char c : name) {
        if (c == Quote) out += Quote;
        out += c;
    }
    out += Quote;
    return out;
}

std::string unquoted_name(std::string_view text)
{
    constexpr std::string_view Blanks = " \t";
    const std::string_view inner = trimmed(text, Blanks);
    if (inner.empty() || inner[0] != Quote) return std::string(text);
    std::size_t pos = 0;
    bool left_open = false;
    std::string name = entry_at(inner, Blanks, pos, left_open);
    // A quote left open (a text cut short) names nothing made up from it.
    return pos == inner.size() && !left_open ? name : std::string(text);
}

} // namespace platform
