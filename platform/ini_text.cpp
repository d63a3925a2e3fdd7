/*
 * Reads and edits profile text held in memory, leaving file access to the caller. Both ini_get and
 * ini_set cut the text into lines and walk them with an inside flag that each section header
 * switches on or off. ini_set then rebuilds the text from the same lines, so whatever it does not
 * replace comes out byte for byte. ini_entry_fits is a separate check to make before ini_set,
 * which does not test its arguments itself.
 */
#include "platform/ini_text.h"

#include "platform/dos_names.h"

#include <vector>

namespace platform {
namespace {

// Both views point into the text given to split_lines, which must outlive them.
struct Line {
    std::string_view text;   // without its line end
    std::string_view ending; // "\n", "\r\n" or "" for the last line
};

std::vector<Line> split_lines(std::string_view text)
{
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        std::size_t end = nl;
        if (end > 0 && text[end - 1] == '\r') --end;
        // Text and ending together cover every byte: "a\r\nb" becomes "a" with "\r\n" and "b" with
        // an empty ending.
        lines.push_back({text.substr(0, end), text.substr(end, nl + 1 - end)});
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::string_view trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The section a "[name]" line opens; nothing for any other line.
std::optional<std::string_view> section_of(std::string_view line)
{
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Whatever follows the first "]" is ignored, so "[ a ] x" opens section "a".
    return trim(line.substr(1, close - 1));
}

// The key of a "key=value" line; nothing for comments and other lines.
std::optional<std::string_view> key_of(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    // The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trim(line.substr(0, eq));
}

} // namespace

std::optional<std::string> ini_get(std::string_view text, std::string_view section, std::string_view key)
{
    bool inside = false;
    for (const Line& l : split_lines(text)) {
        if (auto s = section_of(l.text)) {
            // A section name that appears twice switches this on again, so both blocks are
            // searched and the first matching key wins.
            inside = same_name(*s, section);
            continue;
        }
        if (!inside) continue;
        if (auto k = key_of(l.text); k && same_name(*k, key))
            return std::string(trim(l.text.substr(l.text.find('=') + 1)));
    }
    return std::nullopt;
}

std::string ini_set(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::vector<Line> lines = split_lines(text);
    // Added lines copy the first line ending found, which keeps a CR LF file consistent; text
    // without any gets "\n".
    std::string newline = "\n";
    for (const Line& l : lines)
        if (!l.ending.empty()) {
            newline = std::string(l.ending);
            break;
        }
    const std::string entry = std::string(trim(key)) + "=" + std::string(value);

    std::string out;
    bool inside = false;
    // Skipping blank lines puts a new key before the gap that separates sections: adding y=2 to
    // "[a]", "x=1", "", "[b]" places it right after "x=1".
    std::size_t last_in_section = std::string::npos; // index of the last non-blank line of the section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto s = section_of(lines[i].text)) {
            inside = same_name(*s, section);
            if (inside) last_in_section = i;
            continue;
        }
        if (!inside) continue;
        if (!trim(lines[i].text).empty()) last_in_section = i;
        if (auto k = key_of(lines[i].text); k && same_name(*k, key)) {
            // Replace this line in place.
            for (std::size_t j = 0; j < lines.size(); ++j) {
                out += j == i ? std::string_view(entry) : lines[j].text;
                out += lines[j].ending;
            }
            return out;
        }
    }
    if (last_in_section != std::string::npos) {
        for (std::size_t j = 0; j < lines.size(); ++j) {
            out += lines[j].text;
            if (j == last_in_section) {
                // When the section ends the text without a line end, the break goes before the
                // entry and none after it: "[a]\nx=1" becomes "[a]\nx=1\ny=2".
                out += lines[j].ending.empty() ? std::string_view(newline) : lines[j].ending;
                out += entry;
                out += lines[j].ending.empty() ? std::string_view() : std::string_view(newline);
            } else {
                out += lines[j].ending;
            }
        }
        return out;
    }
    out.assign(text);
    // Ends an unfinished last line first, or the new header would be glued to it and not be seen
    // as a section.
    if (!out.empty() && out.back() != '\n') out += newline;
    out += "[" + std::string(trim(section)) + "]" + newline + entry + newline;
    return out;
}

bool ini_entry_fits(std::string_view section, std::string_view key, std::string_view value)
{
    // The explicit length 3 keeps the NUL in the set; a plain literal would stop before it.
    auto breaks = [](std::string_view t) { return t.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; };
    if (breaks(section) || breaks(key) || breaks(value)) return false;
    const std::string_view k = trim(key);
    // Such keys could not be found again: "a=b" would read back as "a", and a leading ";" makes
    // the line a comment.
    if (k.empty() || k.find('=') != std::string_view::npos || k.front() == ';' || k.front() == '[') return false;
    return trim(section).find(']') == std::string_view::npos;
}

} // namespace platform
