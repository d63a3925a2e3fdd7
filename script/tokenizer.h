// Reads one command line token by token.
#pragma once
#include "script/error_codes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace script {

enum class TokenKind : std::uint8_t { End = 0, Keyword = 1, Name = 2, Number = 3, String = 4 };

struct Token {
    TokenKind kind = TokenKind::End;
    int id = -1; // keyword: the symbol row's id
    // As typed, viewing the line; a string literal with doubled quotes views its own storage.
    // The end-of-line token leaves it as it was.
    std::string_view text;
    std::string storage;
    // A variable name: the variable index's hash of it, worked out as it is read.
    std::uint32_t hash = 0;
    // The position after the token; the end-of-line token stays on the ";" or the end.
    std::size_t end = 0;

    Token() = default;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
};

constexpr std::size_t MaxNameLength = 30;

// Reads the token at pos, blanks skipped, into t. Nothing else changes: a name's variable is
// found or created by whoever acts on the token. False with the error code (3054, 3055).
// Inline: a line is read token by token; names, strings and operators are read apart.
inline bool read_token(std::string_view line, std::size_t pos, Token& t, err::Code& error);

// The parts of read_token for what is longer than a character or two to read.
bool read_identifier(std::string_view line, std::size_t start, Token& t, err::Code& error);
bool read_other(std::string_view line, std::size_t pos, Token& t, err::Code& error);

// Whether the token is the keyword with this id.
inline bool is_keyword(const Token& t, int id) { return t.kind == TokenKind::Keyword && t.id == id; }

// Character classes of plain ASCII: no character of code 128 or above is a letter or a digit.
namespace cclass {
constexpr std::uint8_t Blank = 1, Letter = 2, Digit = 4, At = 8, Quote = 16;

constexpr std::array<std::uint8_t, 256> make_table()
{
    std::array<std::uint8_t, 256> t{};
    t[' '] = t['\t'] = Blank;
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c - 'A' + 'a')] = Letter;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = Digit;
    t['@'] = At;
    t['"'] = t['\''] = t['`'] = Quote;
    return t;
}

inline constexpr std::array<std::uint8_t, 256> table = make_table();

constexpr bool has(char c, std::uint8_t classes) { return (table[static_cast<unsigned char>(c)] & classes) != 0; }
} // namespace cclass

constexpr bool is_blank(char c) { return cclass::has(c, cclass::Blank); }
constexpr bool is_letter(char c) { return cclass::has(c, cclass::Letter); }
constexpr bool is_digit(char c) { return cclass::has(c, cclass::Digit); }
constexpr bool is_name_char(char c) { return cclass::has(c, cclass::Letter | cclass::Digit | cclass::At); }
constexpr bool is_quote(char c) { return cclass::has(c, cclass::Quote); }

// What the first character of a token decides at once; everything else is an operator, a
// string or an unrecognizable item.
enum class TokenStart : std::uint8_t { Other, End, Digit, Name };

constexpr std::array<TokenStart, 256> make_token_start()
{
    std::array<TokenStart, 256> t{};
    t[static_cast<unsigned char>(';')] = t[0] = TokenStart::End;
    for (int c = 0; c < 256; ++c) {
        if (is_digit(static_cast<char>(c))) t[static_cast<std::size_t>(c)] = TokenStart::Digit;
        if (is_letter(static_cast<char>(c)) || c == '@') t[static_cast<std::size_t>(c)] = TokenStart::Name;
    }
    return t;
}

inline constexpr std::array<TokenStart, 256> token_start = make_token_start();

inline bool read_token(std::string_view line, std::size_t pos, Token& t, err::Code& error)
{
    const char* const begin = line.data();
    const std::size_t size = line.size();
    while (pos < size && is_blank(begin[pos])) ++pos;
    if (pos == size) {
        t.kind = TokenKind::End;
        t.id = -1;
        t.end = pos;
        return true;
    }
    switch (token_start[static_cast<unsigned char>(begin[pos])]) {
    case TokenStart::End:
        t.kind = TokenKind::End;
        t.id = -1;
        t.end = pos;
        return true;
    case TokenStart::Digit: {
        std::size_t q = pos + 1;
        while (q < size && is_digit(begin[q])) ++q;
        t.kind = TokenKind::Number;
        t.id = -1;
        t.text = std::string_view(begin + pos, q - pos);
        t.end = q;
        return true;
    }
    case TokenStart::Name: return read_identifier(line, pos, t, error);
    case TokenStart::Other: break;
    }
    return read_other(line, pos, t, error);
}

} // namespace script
