#include "script/tokenizer.h"

#include "script/interpreter.h"
#include "script/symbol_table.h"
#include "shell/error_codes.h"

namespace script {
namespace {

bool fail(Interpreter& in, err::Code code)
{
    in.last_error = code;
    return false;
}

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
    tok.current.text.assign(name);
    int id = match_identifier(name);
    if (id >= 0) {
        tok.current.kind = TokenKind::Keyword;
        tok.current.id = id;
        return true;
    }
    tok.current.kind = TokenKind::Name;
    tok.current.id = -1;
    if (!in.vars.find_or_create(name)) return fail(in, err::NoVariableMemory);
    return true;
}

// string: quote { any character but that quote | the quote written twice } [ quote ]
void read_string(Tokenizer& tok)
{
    const char quote = tok.line[tok.pos++];
    std::string& text = tok.current.text;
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
    tok.current.kind = TokenKind::String;
    tok.current.id = -1;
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
    while (tok.pos < tok.line.size() && is_blank(tok.line[tok.pos])) ++tok.pos;
    if (tok.pos >= tok.line.size() || tok.line[tok.pos] == ';' || tok.line[tok.pos] == '\0') {
        tok.current.kind = TokenKind::End;
        tok.current.id = -1;
        return true;
    }
    const char c = tok.line[tok.pos];
    if (is_digit(c)) {
        std::size_t end = tok.pos;
        while (end < tok.line.size() && is_digit(tok.line[end])) ++end;
        tok.current.kind = TokenKind::Number;
        tok.current.id = -1;
        tok.current.text.assign(tok.line.substr(tok.pos, end - tok.pos));
        tok.pos = end;
        return true;
    }
    if (is_letter(c) || c == '@') return read_identifier(in);
    int id = match_operator(tok.line.substr(tok.pos));
    if (id >= 0) {
        const std::size_t length = symbol(id).name_length;
        tok.current.kind = TokenKind::Keyword;
        tok.current.id = id;
        tok.current.text.assign(tok.line.substr(tok.pos, length));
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
