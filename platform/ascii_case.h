// ASCII letter case: the system's own words (drive letters, function and variable names,
// device names, the script's string functions) fold only the ASCII letters. Names of files
// and profile entries fold by Unicode's simple case folding (case_folding.h).
#pragma once
#include <string>
#include <string_view>

namespace platform {

constexpr char fold_case(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upper_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string fold_text(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = fold_case(c);
    return out;
}

inline std::string upper_text(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = upper_case(c);
    return out;
}

} // namespace platform
