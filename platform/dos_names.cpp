#include "platform/dos_names.h"

#include "platform/case_folding.h"
#include "platform/utf8_text.h"

namespace platform {

bool same_name(std::string_view a, std::string_view b) { return same_folded(a, b); }

NameParts split_at_last_dot(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}, false};
    return {name.substr(0, dot), name.substr(dot + 1), true};
}

namespace {

// The character of a name that starts at byte at, folded; a byte that is not part of a
// well-formed sequence stays that byte, apart from every character.
struct NameChar {
    char32_t folded;
    std::size_t length;
    bool valid;
};

NameChar name_char(std::string_view text, std::size_t at)
{
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) return {static_cast<unsigned char>(fold_case(text[at])), 1, true};
    const TextChar c = char_at(text, at);
    return {c.valid ? fold_char(c.code) : c.code, c.length, c.valid};
}

// One part against its pattern, character by character as DOS compares blank-padded fields:
// "?" takes one character (a UTF-8 sequence, or one byte that is not part of one).
bool part_match(std::string_view pattern, std::string_view text)
{
    std::size_t i = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        const char p = pattern[at];
        if (p == '*') return true;
        const bool ascii = i < text.size() && static_cast<unsigned char>(text[i]) < 0x80;
        if (p == '?') {
            if (i < text.size()) i += ascii ? 1 : char_at(text, i).length;
            ++at;
            continue;
        }
        if (i >= text.size()) return false;
        if (ascii && static_cast<unsigned char>(p) < 0x80) {
            if (fold_case(p) != fold_case(text[i])) return false;
            ++at, ++i;
            continue;
        }
        const NameChar want = name_char(pattern, at);
        const NameChar have = name_char(text, i);
        if (want.folded != have.folded || want.valid != have.valid) return false;
        at += want.length;
        i += have.length;
    }
    return i == text.size();
}

} // namespace

bool wildcard_match(std::string_view pattern, std::string_view name)
{
    // has_dot plays no part, so a missing extension equals an empty one: "*.*" matches "README",
    // while "*" alone does not match "A.TXT".
    const NameParts p = split_at_last_dot(pattern);
    const NameParts n = split_at_last_dot(name);
    return part_match(p.root, n.root) && part_match(p.extension, n.extension);
}

bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

std::optional<DosPath> parse_dos_path(std::string_view text, char current_drive)
{
    if (text.empty()) return std::nullopt;
    DosPath out{current_drive, {}};
    if (text.size() >= 2 && text[1] == ':') {
        const char d = upper_case(text[0]);
        if (d < 'A' || d > 'Z') return std::nullopt;
        out.drive = d;
        text.remove_prefix(2);
    }
    out.path = std::string(text);
    return out;
}

std::optional<std::vector<std::string>> path_components(const std::vector<std::string>& current,
                                                        std::string_view path)
{
    std::vector<std::string> out;
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) out = current;
    std::size_t pos = 0;
    // The bound includes path.size(), so an empty path or a trailing separator yields one empty
    // part, which is dropped. With current A, B the path "..\X" pops B and gives A, X.
    while (pos <= path.size()) {
        std::size_t end = path.find_first_of("\\/", pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (out.empty()) return std::nullopt;
            out.pop_back();
        } else if (!part.empty() && part != ".") {
            out.emplace_back(part);
        }
        pos = end + 1;
    }
    return out;
}

std::string join_components(const std::vector<std::string>& components)
{
    if (components.empty()) return "\\";
    std::string out;
    for (const std::string& c : components) {
        out += '\\';
        out += c;
    }
    return out;
}

std::string drive_and_directory(char drive, std::string_view directory)
{
    std::string out(1, drive);
    out += ':';
    if (directory.empty() || directory[0] != '\\') out += '\\';
    out += directory;
    return out;
}

DosStamp pack_dos_stamp(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1980) return DosStamp{};
    // The year has seven bits, so 1980 + 127 = 2107 is the last that fits; a later one would
    // overflow the 16-bit date.
    if (year > 2107) {
        year = 2107, month = 12, day = 31;
        hour = 23, minute = 59, second = 58;
    }
    DosStamp s;
    s.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    // Seconds are halved to fit five bits, so an odd second is rounded down: 13:30:11 is stored as
    // 13, 30 and 5.
    s.time = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
    return s;
}

std::string with_final_backslash(std::string directory)
{
    // A root such as "C:\" is exactly three characters and already ends in its backslash.
    if (directory.size() > 3) directory += '\\';
    return directory;
}

} // namespace platform
