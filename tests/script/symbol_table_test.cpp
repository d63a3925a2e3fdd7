/*
 * Pins down the table of keywords and operators by row number, and the two ways of matching text
 * against it: a keyword has to match whole, an operator as a prefix. The expected ids are literal,
 * so moving a row fails these tests. The last test runs the optimized lookups against
 * plain_identifier and plain_operator, slow scans over the same rows that serve as the reference.
 */
#include "script/symbol_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace script;

TEST(SymbolTable, ReservedRowsKeepTheirPlacesAndNeverMatch)
{
    // A row's id equals its index, so these nameless rows hold the later ids in place. With a name
    // length of 0 they would match an empty text if the lookup did not leave them out.
    for (int id : {50, 58, 59, 60, 73, 96, 97, 98, 99, 100, 101, 102, 103}) {
        EXPECT_EQ(symbol(id).id, id);
        EXPECT_EQ(symbol(id).name_length, 0) << id;
    }
    EXPECT_EQ(match_identifier(""), -1);
}

TEST(SymbolTable, KeywordsMatchWithoutCaseButOnlyWhole)
{
    struct Case { const char* text; int id; } cases[] = {
        {"strlen", 9}, {"STRLEN", 9}, {"StrLen", 9}, {"strlen2", -1}, {"mod", 3}, {"MOD", 3},
        {"@true", 33}, {"@TRUE", 33}, {"@name", -1}, {"@", -1}, {"boop", 83}, {"otherupd", 140},
        {"wincloseall", 64}, {"min", 107}, {"run", 89},
    };
    for (const Case& c : cases) EXPECT_EQ(match_identifier(c.text), c.id) << c.text;
}

TEST(SymbolTable, OperatorMatchTakesTheFirstRowInTableOrder)
{
    // The text only has to begin with the operator, so "<=b" gives 23. Longer operators stand
    // before their own prefixes: "!=" is 13 and "!" is 14. With that order reversed, "!=" would
    // match as "!". A blank breaks an operator up, so "< =" finds just "<", row 94.
    struct Case { const char* text; int id; } cases[] = {
        {"<=b", 23}, {"<>", 27}, {"<<", 25}, {"< =", 94}, {"=<", 22}, {"==", 21}, {"!=", 13},
        {"!x", 14}, {"&&", 16}, {"&", 17}, {"||", 18}, {"|", 19}, {">=", 24}, {">>", 26}, {">", 28},
        {"#", -1}, {"$", -1}, {".", -1}, {"?", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(match_operator(c.text), c.id) << c.text;
}

TEST(SymbolTable, RowsCarryArityMaskAndConstantValues)
{
    EXPECT_EQ(symbol(10).arity, VariableArity); // strcat
    // Bit n - 1 of the mask stands for argument n: 0x10 is bit 4, hence argument 5, and 0x03 marks
    // arguments 1 and 2.
    EXPECT_EQ(symbol(69).string_mask, 0x10);    // winplace: only argument 5 is a string
    EXPECT_EQ(symbol(105).string_mask, 0x03);   // strindex
    EXPECT_EQ(symbol(118).arity, 3);            // @rows
    EXPECT_EQ(symbol(106).kind, SymbolKind::Special);
    EXPECT_EQ(symbol(61).kind, SymbolKind::Statement);
    int functions = 0;
    for (int id = 0; id < SymbolCount; ++id)
        if (symbol(id).kind == SymbolKind::Function) ++functions;
    EXPECT_EQ(functions, 80); // with "drop" and "isdefined", the 82 built-in functions
}

// The quick lookups against a plain scan of the table: every keyword in mixed case, its
// neighbours one letter off, and every one- and two-character text.
int plain_identifier(std::string_view text)
{
    for (int id = 0; id < SymbolCount; ++id) {
        const SymbolRow& r = symbol(id);
        if (r.name_length == 0 || r.name.size() != text.size()) continue;
        const char c = r.name[0];
        // Rows that begin with a lower-case letter or '@' belong to this scan; plain_operator
        // skips exactly those, so a named row is tried by one scan and not by both.
        if (!((c >= 'a' && c <= 'z') || c == '@')) continue;
        bool same = true;
        for (std::size_t i = 0; i < text.size() && same; ++i) {
            char t = text[i];
            // Folding is applied to the text alone, so names in the table have to be written in
            // lower case to match.
            if (t >= 'A' && t <= 'Z') t = static_cast<char>(t - 'A' + 'a');
            same = t == r.name[i];
        }
        if (same) return id;
    }
    return -1;
}

// Unlike plain_identifier, this accepts a text longer than the name. Scanning upwards and
// returning at the first hit is what gives the lowest id priority.
int plain_operator(std::string_view text)
{
    for (int id = 0; id < SymbolCount; ++id) {
        const SymbolRow& r = symbol(id);
        if (r.name_length == 0 || (r.name[0] >= 'a' && r.name[0] <= 'z') || r.name[0] == '@') continue;
        // Besides ruling out a match, this keeps text[i] below within bounds.
        if (text.size() < r.name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < r.name.size() && same; ++i) {
            char t = text[i];
            if (t >= 'A' && t <= 'Z') t = static_cast<char>(t - 'A' + 'a');
            same = t == r.name[i];
        }
        if (same) return id;
    }
    return -1;
}

TEST(SymbolTable, QuickLookupsAgreeWithAPlainScan)
{
    std::vector<std::string> texts;
    for (int id = 0; id < SymbolCount; ++id) {
        std::string name(symbol(id).name);
        if (name.empty()) continue;
        texts.push_back(name);
        std::string upper = name, mixed = name;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] >= 'a' && name[i] <= 'z') {
                upper[i] = static_cast<char>(name[i] - 'a' + 'A');
                // Upper-cases the letters at odd positions, so "strlen" becomes "sTrLeN".
                if (i % 2) mixed[i] = upper[i];
            }
        }
        texts.push_back(upper);
        texts.push_back(mixed);
        texts.push_back(name + "x");
        texts.push_back(name.substr(0, name.size() - 1));
        // These replace the last character. '@', '[', '`' and '{' lie just outside A-Z and a-z,
        // where a careless case fold goes wrong, and 0xC1 and 0xE1 are 'A' and 'a' with the top
        // bit set.
        for (char c : {'\x00', '@', '[', '`', '{', '\xC1', '\xE1'}) {
            std::string off = name;
            off.back() = c;
            texts.push_back(off);
        }
    }
    // Here b = -1 stands for no second character. Each of the 256 first bytes is tried with 11
    // endings, 2816 texts in total.
    for (int a = 0; a < 256; ++a)
        for (int b : {-1, 0, int{'='}, int{'<'}, int{'>'}, int{'&'}, int{'|'}, int{'A'}, int{'a'}, 0x80, 0xFF})
            texts.push_back(b < 0 ? std::string(1, static_cast<char>(a)) : std::string{static_cast<char>(a), static_cast<char>(b)});
    for (const std::string& text : texts) {
        // The text inside a longer buffer, so that the eight-byte read has room.
        const std::string room = text + "        ";
        EXPECT_EQ(match_identifier(text), plain_identifier(text)) << text;
        EXPECT_EQ(match_identifier(std::string_view(room.data(), text.size()), room.size()), plain_identifier(text)) << text;
        // Cutting the last character off a one-character name yields an empty text, which is
        // compared as an identifier but not as an operator.
        if (text.empty()) continue;
        std::size_t length = 0;
        const int quick = quick_operator(text.data(), text.size(), length);
        EXPECT_EQ(quick, match_operator(text)) << text;
        EXPECT_EQ(quick, plain_operator(text)) << text;
        // The length is compared after a match only; it tells how many characters the operator
        // takes up.
        if (quick >= 0) {
            EXPECT_EQ(length, symbol(quick).name_length) << text;
        }
    }
}
