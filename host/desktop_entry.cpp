#include "host/desktop_entry.h"

#include <cstdlib>
#include <map>

namespace host {
namespace {

constexpr std::string_view EntryGroup = "Desktop Entry";

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A string value with its escapes undone: \s, \n, \t, \r and \\. Any other backslash stays as
// written, so that the quoting of an Exec value reaches exec_arguments unchanged.
std::string unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[i + 1]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += c; continue; // the next character is read as itself
        }
        ++i;
    }
    return out;
}

// A list value: items ended by ";" ("\;" stands for a semicolon inside an item), each with its
// escapes undone; empty items are dropped.
std::vector<std::string> list_value(std::string_view value)
{
    std::vector<std::string> items;
    std::string current;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            if (value[i + 1] == ';') current += ';';
            else current.append(value.substr(i, 2));
            ++i;
        } else if (value[i] == ';') {
            if (!current.empty()) items.push_back(unescaped(current));
            current.clear();
        } else {
            current += value[i];
        }
    }
    if (!current.empty()) items.push_back(unescaped(current));
    return items;
}

bool boolean_value(std::string_view value) { return value == "true" || value == "1"; }

// The keys of the entry's group: for each key and locale ("" for none) its first value as written.
using Keys = std::map<std::pair<std::string, std::string>, std::string, std::less<>>;

bool read_group(std::string_view text, Keys& keys)
{
    bool found = false, inside = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            const bool is_entry = line.back() == ']' && line.substr(1, line.size() - 2) == EntryGroup;
            // A second group of the same name is not the entry's: the first one counts.
            inside = is_entry && !found;
            found = found || is_entry;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inside || eq == std::string_view::npos) continue;
        std::string_view key = trimmed(line.substr(0, eq));
        std::string_view locale;
        if (const std::size_t open = key.find('['); open != std::string_view::npos && key.back() == ']') {
            locale = key.substr(open + 1, key.size() - open - 2);
            key = key.substr(0, open);
        }
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && blank(value.front())) value.remove_prefix(1);
        keys.emplace(std::make_pair(std::string(key), std::string(locale)), std::string(value));
    }
    return found;
}

const std::string* raw(const Keys& keys, std::string_view key, std::string_view locale = {})
{
    const auto it = keys.find(std::make_pair(std::string(key), std::string(locale)));
    return it == keys.end() ? nullptr : &it->second;
}

std::string string_key(const Keys& keys, std::string_view key)
{
    const std::string* v = raw(keys, key);
    return v ? unescaped(*v) : std::string();
}

std::string localised_key(const Keys& keys, std::string_view key, const std::vector<std::string>& locales)
{
    for (const std::string& locale : locales)
        if (const std::string* v = raw(keys, key, locale)) return unescaped(*v);
    return string_key(keys, key);
}

std::vector<std::string> list_key(const Keys& keys, std::string_view key)
{
    const std::string* v = raw(keys, key);
    return v ? list_value(*v) : std::vector<std::string>();
}

bool boolean_key(const Keys& keys, std::string_view key)
{
    const std::string* v = raw(keys, key);
    return v && boolean_value(trimmed(*v));
}

// The field codes of a command line; each stands for something a launch hands over (files,
// addresses, the icon, the name, the file's own location) or is deprecated, and a menu item
// hands over none of them.
bool field_code(char c)
{
    switch (c) {
    case 'f': case 'F': case 'u': case 'U': case 'd': case 'D': case 'n': case 'N':
    case 'i': case 'c': case 'k': case 'v': case 'm': return true;
    default: return false;
    }
}

} // namespace

std::string message_locale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

std::vector<std::string> locale_variants(std::string_view locale)
{
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    // lang_COUNTRY.ENCODING@MODIFIER
    std::string_view modifier;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at);
        locale = locale.substr(0, at);
    }
    if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    const std::size_t under = locale.find('_');
    const std::string lang(locale.substr(0, under));
    if (lang.empty() || lang == "C" || lang == "POSIX") return {};
    std::vector<std::string> out;
    if (under != std::string_view::npos) {
        if (!modifier.empty()) out.push_back(std::string(locale) + std::string(modifier));
        out.emplace_back(locale);
    }
    if (!modifier.empty()) out.push_back(lang + std::string(modifier));
    out.push_back(lang);
    return out;
}

std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, const std::vector<std::string>& locales)
{
    Keys keys;
    if (!read_group(text, keys)) return std::nullopt;
    DesktopEntry e;
    e.type = string_key(keys, "Type");
    e.name = localised_key(keys, "Name", locales);
    e.exec = string_key(keys, "Exec");
    e.try_exec = string_key(keys, "TryExec");
    e.categories = list_key(keys, "Categories");
    e.only_show_in = list_key(keys, "OnlyShowIn");
    e.not_show_in = list_key(keys, "NotShowIn");
    e.no_display = boolean_key(keys, "NoDisplay");
    e.hidden = boolean_key(keys, "Hidden");
    e.terminal = boolean_key(keys, "Terminal");
    return e;
}

// command line: argument { blank { blank } argument }
// argument: { plain character | field code | "%%" | '"' quoted text '"' }
std::optional<std::vector<std::string>> exec_arguments(std::string_view exec)
{
    std::vector<std::string> args;
    std::string current;
    bool in_word = false, quoted = false, coded = false;
    auto end_word = [&] {
        // A field code standing alone is removed with its argument; "" stays an empty argument.
        if (in_word && (!current.empty() || quoted || !coded)) args.push_back(current);
        current.clear();
        in_word = quoted = coded = false;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            end_word();
            continue;
        }
        in_word = true;
        if (c == '%') {
            if (i + 1 == exec.size()) return std::nullopt;
            const char code = exec[++i];
            if (code == '%') current += '%';
            else if (field_code(code)) coded = true;
            else return std::nullopt;
            continue;
        }
        if (c == '\'' || c == '\\' || c == '`') return std::nullopt; // quoting only inside double quotes
        if (c != '"') {
            current += c;
            continue;
        }
        quoted = true;
        for (++i;; ++i) {
            if (i == exec.size()) return std::nullopt;
            const char q = exec[i];
            if (q == '"') break;
            if (q == '\\' && i + 1 < exec.size() &&
                (exec[i + 1] == '"' || exec[i + 1] == '`' || exec[i + 1] == '$' || exec[i + 1] == '\\')) {
                current += exec[++i];
            } else if (q == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                current += '%';
                ++i;
            } else if (q == '%' && i + 1 < exec.size() && field_code(exec[i + 1])) {
                ++i; // what a code inside quotes stands for is left open by the format: nothing here
            } else {
                current += q;
            }
        }
    }
    end_word();
    if (args.empty() || args.front().empty()) return std::nullopt;
    return args;
}

} // namespace host
