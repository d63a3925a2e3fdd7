// Splitting a list of names, patterns or specs at its separators, and writing a name so that
// a list holds it whole.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The entries of a list separated by any of the separators; runs of them give no empty entries.
std::vector<std::string> split_list(std::string_view list, std::string_view separators);

// The entries of a list of names, as split_list gives them, except that a double quote opens
// a quoted part of an entry, as "parsedata" reads words: up to the next double quote the
// separators belong to the entry and two double quotes stand for one; the quotes themselves
// are not kept, and after the closing one the entry goes on ("C:\My Documents\old.txt" and
// C:\"My Documents"\old.txt are one entry). A quoted part left open runs to the end.
std::vector<std::string> split_names(std::string_view list, std::string_view separators);

// Tells whether a text, taken whole, names an existing file or directory.
using NamesOne = std::function<bool(std::string_view text)>;

// The names a list means. A list that holds a separator or a quote and no wildcard ("*", "?")
// is first taken whole: when the text as written, or without the separators around it, names
// an existing file or directory, it is that one name, so "C:\My Documents\old.txt" never
// becomes "C:\My" and "Documents\old.txt". A list with a wildcard whose directory part (up
// to its last "\" or "/") holds a separator and names an existing directory is that one
// pattern ("C:\My Documents\*.txt"). Otherwise the list is split by split_names.
std::vector<std::string> name_list(std::string_view list, std::string_view separators, const NamesOne& names_one);

// A name as a list of names writes it: in double quotes, a quote inside it doubled, when it
// holds a blank, a tab, a comma, a semicolon (the separators of the file and directory
// functions' lists) or a double quote; else as it is. split_names gives it back whole.
std::string quoted_name(std::string_view name);

// A name given alone: when the text, blanks and tabs around it aside, begins with a double
// quote and is one entry of a list with its quotes closed, the name that entry stands for (My Documents, written in
// double quotes, is My Documents); else the text as written, so that a name with a quote
// inside stays as it is.
std::string unquoted_name(std::string_view text);

} // namespace platform
