// Texts between the script (UTF-8 bytes) and the desktop (Unicode). Every text a Baylark
// window shows is decoded here: well-formed UTF-8 as its characters, each byte of an
// ill-formed sequence as the Latin-1 character of that byte, so nothing is hidden and no two
// different names look alike. Text the user types or chooses goes back as UTF-8.
#pragma once
#include <QString>

#include <string>
#include <string_view>

namespace host::qt {

QString from_script(std::string_view bytes);

std::string to_script(const QString& text);

// A text shown in a label: carriage return and line feed, or either alone, break the line.
QString shown_lines(std::string_view bytes);

} // namespace host::qt
