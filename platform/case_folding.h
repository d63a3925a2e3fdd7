// Letter case of names, as a Linux desktop writes them in UTF-8: two names that differ only in
// letter case are matched by Unicode's simple case folding ("CAFÉ.TXT" and "café.txt", "ΣΟΦΙΑ"
// and "σοφια"), one character for one character, so no name folds into a name of other
// characters (no "ß" to "ss"). A byte that is not part of a well-formed UTF-8 sequence is no
// letter: it matches only itself. Names are not normalized: an accented letter written as one
// character and written as a letter with a combining mark are two names, as the host keeps them.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The simple case folding of one character (the character itself when it has none).
char32_t fold_char(char32_t code);

// The text with every well-formed character folded and every other byte kept: two names are
// the same but for letter case exactly when their folded texts are equal.
std::string fold_name(std::string_view name);

// fold_name(a) == fold_name(b), without building either when both are ASCII.
bool same_folded(std::string_view a, std::string_view b);

} // namespace platform
