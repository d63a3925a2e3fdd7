#include "script/tokenizer.h"

#include "script/interpreter.h"
#include "script/symbol_table.h"
#include "script/error_codes.h"

namespace script {
namespace {

// identifier: (letter | "@") { letter | digit | "@" }, a keyword when it matches a row exactly
bool read_identifier(Interpreter& in)
{
    Tokenizer& tok = in.tok;
    const std::size_t start = tok.pos;
    std::size_t end = start;
    while (end < tok.line.size() && is_name_char(tok.line[end])) {
        if (end - start == MaxNameLength) return fail(in, err::NameTooLong);
        ++end;
    }
    std::string_view name = tok.line.substr(start, end - start);
    tok.pos = end;
    tok.current.text = name;
    int id = match_identifier(name);
    if (id >= 0) {
        tok.current.kind = TokenKind::Keyword;
        tok.current.id = id;
        return true;
    }
    tok.current.kind = TokenKind::Name;
    tok.current.id = -1;
    tok.current.variable = in.vars.find_or_create(name);
    if (!tok.current.variable) return fail(in, err::NoVariableMemory);
    return true;
}

// string: quote { any character but that quote | the quote written twice } [ quote ]
void read_string(Tokenizer& tok)
{
    const char quote = tok.line[tok.pos++];
    const std::size_t start = tok.pos;
    std::size_t end = tok.line.find(quote, start);
    tok.current.kind = TokenKind::String;
    tok.current.id = -1;
    if (end == std::string_view::npos || end + 1 >= tok.line.size() || tok.line[end + 1] != quote) {
        // No doubled quote before the end: the literal is a plain run of the line.
        if (end == std::string_view::npos) end = tok.line.size();
        tok.current.text = tok.line.substr(start, end - start);
        tok.pos = std::min(end + 1, tok.line.size());
        return;
    }
    std::string& text = tok.current.storage;
    text.clear();
    while (tok.pos < tok.line.size()) {
        char c = tok.line[tok.pos++];
        if (c == quote) {
            if (tok.pos < tok.line.size() && tok.line[tok.pos] == quote) {
                text.push_back(quote);
                ++tok.pos;
                continue;
            }
            break;
        }
        text.push_back(c);
    }
    tok.current.text = text;
}

} // namespace

void start_line(Tokenizer& tok, std::string_view line, std::size_t pos)
{
    tok.line = line;
    tok.pos = pos;
}

bool next_token(Interpreter& in)
{
    Tokenizer& tok = in.tok;
    const char* const begin = tok.line.data();
    const char* const end = begin + tok.line.size();
    const char* p = begin + tok.pos;
    while (p < end && is_blank(*p)) ++p;
    tok.pos = static_cast<std::size_t>(p - begin);
    if (p == end || *p == ';' || *p == '\0') {
        tok.current.kind = TokenKind::End;
        tok.current.id = -1;
        return true;
    }
    const char c = *p;
    if (is_digit(c)) {
        const char* q = p + 1;
        while (q < end && is_digit(*q)) ++q;
        tok.current.kind = TokenKind::Number;
        tok.current.id = -1;
        tok.current.text = std::string_view(p, static_cast<std::size_t>(q - p));
        tok.pos = static_cast<std::size_t>(q - begin);
        return true;
    }
    if (is_letter(c) || c == '@') return read_identifier(in);
    const int id = match_operator(std::string_view(p, static_cast<std::size_t>(end - p)));
    if (id >= 0) {
        const std::size_t length = symbol(id).name_length;
        tok.current.kind = TokenKind::Keyword;
        tok.current.id = id;
        tok.current.text = std::string_view(p, length);
        tok.pos += length;
        return true;
    }
    if (is_quote(c)) {
        read_string(tok);
        return true;
    }
    return fail(in, err::UnrecognizableItem);
}

} // namespace script
