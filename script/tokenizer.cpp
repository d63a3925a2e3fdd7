#include "script/tokenizer.h"

#include "script/symbol_table.h"
#include "script/variable_store.h"

namespace script {
namespace {

// string: quote { any character but that quote | the quote written twice } [ quote ]
void read_string(std::string_view line, std::size_t pos, Token& t);

} // namespace

// identifier: (letter | "@") { letter | digit | "@" }, a keyword when it matches a row exactly.
// The variable index's hash of the name is worked out as it is read.
bool read_identifier(std::string_view line, std::size_t start, Token& t, err::Code& error)
{
    const char* const begin = line.data();
    const std::size_t size = line.size();
    std::size_t end = start;
    std::uint32_t hash = VariableStore::HashStart;
    while (end < size && is_name_char(begin[end])) {
        if (end - start == MaxNameLength) {
            error = err::NameTooLong;
            return false;
        }
        hash = VariableStore::hash_step(hash, begin[end]);
        ++end;
    }
    const std::string_view name(begin + start, end - start);
    t.text = name;
    t.end = end;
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
    t.hash = VariableStore::hash_end(hash);
    return true;
}

// operator | string
bool read_other(std::string_view line, std::size_t pos, Token& t, err::Code& error)
{
    const char* const begin = line.data();
    std::size_t length = 0;
    const int id = quick_operator(begin + pos, line.size() - pos, length);
    if (id >= 0) {
        t.kind = TokenKind::Keyword;
        t.id = id;
        t.text = std::string_view(begin + pos, length);
        t.end = pos + length;
        return true;
    }
    if (is_quote(begin[pos])) {
        read_string(line, pos, t);
        return true;
    }
    error = err::UnrecognizableItem;
    return false;
}

namespace {

void read_string(std::string_view line, std::size_t pos, Token& t)
{
    const char quote = line[pos++];
    const std::size_t start = pos;
    std::size_t end = line.find(quote, start);
    t.kind = TokenKind::String;
    t.id = -1;
    if (end == std::string_view::npos || end + 1 >= line.size() || line[end + 1] != quote) {
        // No doubled quote before the end: the literal is a plain run of the line.
        if (end == std::string_view::npos) end = line.size();
        t.text = line.substr(start, end - start);
        t.end = std::min(end + 1, line.size());
        return;
    }
    std::string& text = t.storage;
    text.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == quote) {
            if (pos < line.size() && line[pos] == quote) {
                text.push_back(quote);
                ++pos;
                continue;
            }
            break;
        }
        text.push_back(c);
    }
    t.text = text;
    t.end = pos;
}

} // namespace

} // namespace script
