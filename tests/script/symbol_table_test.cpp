#include "script/symbol_table.h"

#include <gtest/gtest.h>

using namespace script;

TEST(SymbolTable, ReservedRowsKeepTheirPlacesAndNeverMatch)
{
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
