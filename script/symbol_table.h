// The language's fixed vocabulary: 141 rows of operators, functions, constants and statement words.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace script {

enum class SymbolKind : std::uint16_t {
    Operator = 0,
    UnaryOperator = 1, // may also stand as a unary prefix
    Function = 2,
    Constant = 3,
    Statement = 4,
    Comparison = 5,
    Special = 6,
};

struct SymbolRow {
    std::uint8_t id;
    SymbolKind kind;
    std::uint16_t arity; // functions: 0..5, or VariableArity; constants: the value
    std::uint16_t string_mask; // functions: bit k-1 set means argument k is a string
    std::uint16_t name_length; // 0 for the reserved rows, which no input can match
    std::string_view name;
};

constexpr std::uint16_t VariableArity = 100;
constexpr int SymbolCount = 141;

// Ids the evaluator, the executor and the dispatcher switch on.
namespace sym {
constexpr int Plus = 0, Minus = 1, Divide = 2, Mod = 3, LParen = 4, RParen = 5, Times = 6;
constexpr int Comma = 8;
constexpr int NotEqual = 13, Not = 14, Complement = 15, LogicalAnd = 16, BitAnd = 17;
constexpr int LogicalOr = 18, BitOr = 19, BitXor = 20, Equal = 21, Assign = 22;
constexpr int LessEqual = 23, GreaterEqual = 24, ShiftLeft = 25, ShiftRight = 26;
constexpr int NotEqual2 = 27, Greater = 28, Less = 94;
constexpr int Execute = 61, Boop = 83, Exit = 85, Beep = 90, Yield = 91;
constexpr int Drop = 106, IsDefined = 110;
} // namespace sym

const SymbolRow& symbol(int id);

// Exact match of an identifier: the row id of a keyword, letters compared without case; -1 otherwise.
int match_identifier(std::string_view identifier);

// Operator match: the first row, in table order, whose whole name begins the text; -1 when none.
int match_operator(std::string_view text);

} // namespace script
