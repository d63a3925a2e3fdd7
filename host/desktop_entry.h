// One desktop entry file of the freedesktop desktop: its "Desktop Entry" group read by the
// format's rules (escapes, lists, keys localised for the user's language), and the command
// line of its Exec key with quoting undone and field codes removed.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DesktopEntry {
    std::string type;
    std::string name; // in the first of the locales the file has a name for, else untranslated
    std::string exec; // escapes undone, quoting left for exec_arguments
    std::string try_exec;
    std::vector<std::string> categories;
    std::vector<std::string> only_show_in;
    std::vector<std::string> not_show_in;
    bool no_display = false;
    bool hidden = false;
    bool terminal = false;
};

// The locale a program's messages follow: $LC_ALL, else $LC_MESSAGES, else $LANG, the first
// that is set and not empty; empty when none is.
std::string message_locale();

// The names a localised key is looked up under for a locale, most specific first:
// lang_COUNTRY.ENCODING@MODIFIER gives lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER and
// lang (the encoding never counts). "C", "POSIX" and an empty locale give none.
std::vector<std::string> locale_variants(std::string_view locale);

// The "Desktop Entry" group of a file's text, its localised keys looked up under locales;
// nothing when the file has no such group.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, const std::vector<std::string>& locales);

// The program and its arguments of an Exec value: arguments split at blanks, a double-quoted
// argument unquoted ("\"", "\`", "\$" and "\\" inside stand for the character), field codes
// removed (an argument that was a field code alone goes with it) and "%%" read as "%".
// Nothing when the line breaks the format's rules: an unclosed quote, a quote character or
// backslash outside quotes, an unknown field code, or no program.
std::optional<std::vector<std::string>> exec_arguments(std::string_view exec);

} // namespace host
