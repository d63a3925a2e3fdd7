// Reads one command line token by token.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace script {

struct Interpreter;
struct Variable;

enum class TokenKind : std::uint8_t { End = 0, Keyword = 1, Name = 2, Number = 3, String = 4 };

struct Token {
    TokenKind kind = TokenKind::End;
    int id = -1; // keyword: the symbol row's id
    // As typed, viewing the line; a string literal with doubled quotes views its own storage.
    // The end-of-line token leaves it as it was.
    std::string_view text;
    std::string storage;
    // A variable name: its variable, which the tokenizer found or created.
    struct Variable* variable = nullptr;

    Token() = default;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
};

struct Tokenizer {
    std::string_view line; // at most 256 characters
    std::size_t pos = 0;
    Token current;
};

constexpr std::size_t MaxNameLength = 30;

// Points the tokenizer at a line; nothing else is reset.
void start_line(Tokenizer& tok, std::string_view line, std::size_t pos);

// Reads the next token into tok.current; false with the last error code set on failure.
bool next_token(Interpreter& in);

// Whether the current token is the keyword with this id.
inline bool is_keyword(const Token& t, int id) { return t.kind == TokenKind::Keyword && t.id == id; }

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '@'; }
inline bool is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }

} // namespace script
