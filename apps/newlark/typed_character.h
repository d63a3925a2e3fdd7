// The one character a key press typed, as the file list's search and the menus' mnemonics
// compare it: a letter beyond ASCII too (a character outside the Basic Multilingual Plane
// comes as two UTF-16 units); 0 when the press typed none or several.
#pragma once
#include <QKeyEvent>
#include <QList>
#include <QString>

namespace newlark {

inline char32_t typed_character(const QKeyEvent& e)
{
    const QList<uint> typed = e.text().toUcs4();
    return typed.size() == 1 ? static_cast<char32_t>(typed.front()) : 0;
}

} // namespace newlark
