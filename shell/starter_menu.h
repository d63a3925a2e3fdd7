// The starter menu made for a user who has no menu file yet: a drop-down for each main category
// of the installed applications, each item starting its application with "run", and a
// "Baylark" drop-down with the browser's views, the companion programs and the menu file
// itself. The text is a menu file as the user would write one: CR LF lines, UTF-8 names.
#pragma once
#include "platform/installed_programs.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Items of one column of a drop-down: the drop-down's items are about 23 pixels high with
// the usual desktop fonts (34 with large ones), so 20 rows stay on a 768-pixel screen below
// the window's caption and menu bar.
constexpr std::size_t StarterRowsPerColumn = 20;
// Columns of one drop-down; a category with more items goes on in a further title.
constexpr std::size_t StarterColumnsPerDropDown = 3;
// Characters of an application's name shown; a longer one ends in "...".
constexpr std::size_t StarterNameLength = 40;

// A script string literal holding text: in apostrophes, an apostrophe inside doubled, and every
// "%" doubled, since the line's %name% substitution reads them before the literal is read.
std::string script_string(std::string_view text);

// The parameter text that "run" hands on so that the started program gets exactly these
// arguments (split at blanks, a double-quoted word taken whole). Nothing when an argument
// cannot be written so: it holds a double quote or a control character, or it begins with a
// drive letter and a colon, which the launcher would read as a path on a drive.
std::optional<std::string> parameter_text(const std::vector<std::string>& arguments);

// The command line (indented by two blanks) that starts the program of command, with the rest
// of command as its arguments, through "run". Nothing when that cannot be written within a
// command line's limits without changing what starts: such an item is left out, never cut.
std::optional<std::string> run_line(const std::vector<std::string>& command);

// Chooses the mnemonic letters of one drop-down's items (or of the bar's titles), each a
// letter or digit no earlier text of the same set took, the first letters of words first.
class Mnemonics {
public:
    // The text as a menu line shows it: every "&" of the text doubled and one "&" before the
    // chosen letter. A text that does not begin with a printable ASCII character other than
    // "_" and "|" gets its "&" first, so that the line keeps its class and no prefix is read.
    std::string marked(std::string_view text);

private:
    std::set<char> m_used;
};

// The starter menu of these programs with these tools, as the file's whole text. Programs
// that cannot be written safely are left out; so are the last ones of the largest drop-downs
// when the file would grow beyond the menu file's limit.
std::string starter_menu_text(const std::vector<platform::InstalledProgram>& programs,
                              const platform::StarterTools& tools);

} // namespace shell
