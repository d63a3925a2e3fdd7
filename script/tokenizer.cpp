/*
 * Cuts the interpreter's current line into tokens, one for each call of next_token(). The call
 * skips blanks, chooses a reader by the first character, fills tok.current and moves tok.pos past
 * what it read. Token texts are mostly views into the line, so the line must stay in place while a
 * token is in use. Reading a name that is no keyword also finds or creates its variable.
 */
#include "script/tokenizer.h"

#include "script/interpreter.h"
#include "script/symbol_table.h"
#include "script/error_codes.h"

namespace script {
namespace {

// identifier: (letter | "@") { letter | digit | "@" }, a keyword when it matches a row exactly.
// The variable index's hash of the name is worked out as it is read.
bool read_identifier(Interpreter& in, const char* begin, std::size_t start)
{
    Tokenizer& tok = in.tok;
    const std::size_t size = tok.line.size();
    std::size_t end = start;
    std::uint32_t hash = VariableStore::HashStart;
    while (end < size && is_name_char(begin[end])) {
        // Fails before tok.pos is moved, so the position stays at the start of the name.
        if (end - start == MaxNameLength) return fail(in, err::NameTooLong);
        hash = VariableStore::hash_step(hash, begin[end]);
        ++end;
    }
    const std::string_view name(begin + start, end - start);
    tok.pos = end;
    Token& t = tok.current;
    t.text = name;
    // A cheap test by length and first letter that spares most names the full keyword match; a
    // pass here does not yet mean a keyword.
    if (may_be_keyword(name.data(), name.size())) {
        const int id = match_identifier(name, size - start);
        if (id >= 0) {
            t.kind = TokenKind::Keyword;
            t.id = id;
            return true;
        }
    }
    t.kind = TokenKind::Name;
    t.id = -1;
    // The entry is created even if the script merely mentions the name, so having an entry does
    // not show that a value was assigned.
    t.variable = in.vars.find_or_create(name, VariableStore::hash_end(hash));
    if (!t.variable) return fail(in, err::NoVariableMemory);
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
        // Without a closing quote, end is the line's size and one more would lie beyond it, hence
        // the limit.
        tok.pos = std::min(end + 1, tok.line.size());
        return;
    }
    // A doubled quote counts as one, so the text is no longer a plain run of the line and is built
    // separately: 'it''s' gives it's. The token's text then views this storage and holds until the
    // storage is next written.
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

bool next_token(Interpreter& in)
{
    Tokenizer& tok = in.tok;
    const char* const begin = tok.line.data();
    const std::size_t size = tok.line.size();
    std::size_t pos = tok.pos;
    while (pos < size && is_blank(begin[pos])) ++pos;
    tok.pos = pos;
    Token& t = tok.current;
    if (pos == size) {
        t.kind = TokenKind::End;
        t.id = -1;
        return true;
    }
    switch (token_start[static_cast<unsigned char>(begin[pos])]) {
    // The position stays on this character, so further calls report the end again.
    case TokenStart::End:
        t.kind = TokenKind::End;
        t.id = -1;
        return true;
    case TokenStart::Digit: {
        // Only digits are taken and the token keeps them as text; a sign before them is a separate
        // operator token.
        std::size_t q = pos + 1;
        while (q < size && is_digit(begin[q])) ++q;
        t.kind = TokenKind::Number;
        t.id = -1;
        t.text = std::string_view(begin + pos, q - pos);
        tok.pos = q;
        return true;
    }
    case TokenStart::Name: return read_identifier(in, begin, pos);
    case TokenStart::Other: break;
    }
    std::size_t length = 0;
    const int id = quick_operator(begin + pos, size - pos, length);
    if (id >= 0) {
        t.kind = TokenKind::Keyword;
        t.id = id;
        t.text = std::string_view(begin + pos, length);
        tok.pos = pos + length;
        return true;
    }
    if (is_quote(begin[pos])) {
        read_string(tok);
        return true;
    }
    return fail(in, err::UnrecognizableItem);
}

} // namespace script
