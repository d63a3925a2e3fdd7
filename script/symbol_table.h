// The language's fixed vocabulary: 141 rows of operators, functions, constants and statement words.
#pragma once
#include "platform/ascii_case.h"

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

// The row ids, by the names the code uses for them.
namespace sym {
// operators and comparisons
constexpr int Plus = 0, Minus = 1, Divide = 2, Mod = 3, LParen = 4, RParen = 5, Times = 6, Comma = 8;
constexpr int NotEqual = 13, Not = 14, Complement = 15, LogicalAnd = 16, BitAnd = 17, LogicalOr = 18, BitOr = 19;
constexpr int BitXor = 20, Equal = 21, Assign = 22, LessEqual = 23, GreaterEqual = 24, ShiftLeft = 25;
constexpr int ShiftRight = 26, NotEqual2 = 27, Greater = 28, Less = 94;
// functions
constexpr int Abs = 7, StrLen = 9, StrCat = 10, StrSub = 11, Average = 12, StrCmp = 29, StrICmp = 30;
constexpr int StrLower = 31, StrUpper = 32, Display = 35, TextBox = 36, Pause = 37, AskYesNo = 38, AskLine = 39;
constexpr int Message = 40, ParseData = 41, Random = 42, ClipGet = 43, ClipPut = 44, ClipAppend = 45, Debug = 46;
constexpr int Exclusive = 53, Version = 54, Environ = 55, StrTrim = 56, IsNumber = 57, Error = 62;
constexpr int WinArrange = 63, WinCloseAll = 64, WinHide = 65, WinIconize = 66, WinZoom = 67, WinShow = 68;
constexpr int WinPlace = 69, WinActivate = 70, WinGetAct = 71, WinWaitCls = 72, FileCopy = 74, FileMove = 75;
constexpr int FileDelete = 76, FileRename = 77, LogDisk = 78, DirMake = 79, DirRemove = 80, DirChange = 81;
constexpr int DirGet = 82, DirHome = 84, RunIcon = 86, RunZoom = 87, RunHide = 88, Run = 89, Char2Num = 92;
constexpr int Num2Char = 93, WinClose = 95, FileExist = 104, StrIndex = 105, Min = 107, Max = 108, StrFill = 109;
constexpr int Delay = 111, DateTime = 112, IgnoreInput = 113, StrFix = 114, WinTitle = 122, FileLocate = 125;
constexpr int StrScan = 126, CurrentFile = 127, SetDisplay = 128, IniRead = 129, IniWrite = 130, Terminate = 131;
constexpr int ItemSelect = 132, ItemizeWin = 133, ItemizeFile = 134, ItemizeDir = 135, OtherDir = 136;
constexpr int WinVersion = 137, FileSize = 138, DiskSize = 139, OtherUpd = 140;
// special functions
constexpr int Drop = 106, IsDefined = 110;
// constants
constexpr int True = 33, False = 34, On = 47, Off = 48, ParseOnly = 49, Cancel = 51, Notify = 52, Stack = 115;
constexpr int Arrange = 116, Tile = 117, Rows = 118, Columns = 119, BackScan = 120, FwdScan = 121, Yes = 123;
constexpr int No = 124;
// statement words
constexpr int Execute = 61, Boop = 83, Exit = 85, Beep = 90, Yield = 91;
} // namespace sym

extern const std::array<SymbolRow, SymbolCount> symbol_rows;

inline const SymbolRow& symbol(int id) { return symbol_rows[static_cast<std::size_t>(id)]; }

// Exact match of an identifier: the row id of a keyword, letters compared without case; -1 otherwise.
int match_identifier(std::string_view identifier);
// The same, where `readable` bytes from the identifier's start may be read (at least its size).
int match_identifier(std::string_view identifier, std::size_t readable);

// Operator match: the first row, in table order, whose whole name begins the text; -1 when none.
int match_operator(std::string_view text);

// The same operator match as a table by first character, for the tokenizer: the two-character
// operators that begin with it, in table order, then the one-character one (-1 when none).
struct OperatorStart {
    std::int8_t single = -1;
    std::uint8_t pairs = 0;
    char second[3] = {};
    std::int8_t pair_id[3] = {};
};
extern const std::array<OperatorStart, 256> operator_starts;

// The operator id at the start of the text (at least one character) and its name's length;
// -1 when none.
inline int quick_operator(const char* text, std::size_t size, std::size_t& length)
{
    const OperatorStart& s = operator_starts[static_cast<unsigned char>(text[0])];
    if (s.pairs != 0 && size >= 2) {
        const char c = platform::fold_case(text[1]);
        for (std::size_t k = 0; k < s.pairs; ++k) {
            if (s.second[k] == c) {
                length = 2;
                return s.pair_id[k];
            }
        }
    }
    length = 1;
    return s.single;
}

// For each identifier length up to 11, one bit per first letter (a-z, then "@") that some
// keyword of that length begins with; an identifier outside these is never a keyword.
extern const std::array<std::uint32_t, 12> keyword_starts;

// Whether an identifier (letter or "@" first) may be a keyword at all.
inline bool may_be_keyword(const char* text, std::size_t size)
{
    if (size >= keyword_starts.size()) return false;
    const unsigned char c = static_cast<unsigned char>(text[0]) | 0x20u; // "@" stays "@" (0x40 | 0x20 = 0x60)
    const unsigned bit = c == 0x60u ? 26u : static_cast<unsigned>(c - 'a');
    return (keyword_starts[size] >> bit) & 1u;
}

} // namespace script
