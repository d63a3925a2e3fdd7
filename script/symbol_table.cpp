// The symbol table. Row order matters: the operator match takes the first row whose name
// begins the input, so every two-character operator stands before its one-character prefix.
#include "script/symbol_table.h"

#include "platform/ascii_case.h"

namespace script {
namespace {

// The length is taken from the name, so the two cannot disagree.
constexpr SymbolRow row(int id, std::string_view name, int kind, int arity, int mask)
{
    return SymbolRow{static_cast<std::uint8_t>(id), static_cast<SymbolKind>(kind),
                     static_cast<std::uint16_t>(arity), static_cast<std::uint16_t>(mask),
                     static_cast<std::uint16_t>(name.size()), name};
}

// Holds a place so that later ids keep their positions. The zero length keeps the row out of both
// lookup tables.
constexpr SymbolRow reserved(int id) { return row(id, "", 0, 0, 0); }

// The columns are id, name, kind, arity and string mask. For constants the arity column is the
// value, so "@backscan" stands for 1. The mask has one bit per argument from the lowest up: 0x03
// marks arguments 1 and 2 as strings, 0x06 arguments 2 and 3.
constexpr std::array<SymbolRow, SymbolCount> table = {{
    row(0, "+", 1, 0, 0x00),
    row(1, "-", 1, 0, 0x00),
    row(2, "/", 0, 0, 0x00),
    row(3, "mod", 0, 0, 0x00),
    row(4, "(", 0, 0, 0x00),
    row(5, ")", 0, 0, 0x00),
    row(6, "*", 0, 0, 0x00),
    row(7, "abs", 2, 1, 0x00),
    row(8, ",", 0, 0, 0x00),
    row(9, "strlen", 2, 1, 0x01),
    row(10, "strcat", 2, 100, 0x01),
    row(11, "strsub", 2, 3, 0x01),
    row(12, "average", 2, 100, 0x00),
    row(13, "!=", 5, 0, 0x00),
    row(14, "!", 1, 0, 0x00),
    row(15, "~", 1, 0, 0x00),
    row(16, "&&", 0, 0, 0x00),
    row(17, "&", 0, 0, 0x00),
    row(18, "||", 0, 0, 0x00),
    row(19, "|", 0, 0, 0x00),
    row(20, "^", 0, 0, 0x00),
    row(21, "==", 5, 0, 0x00),
    row(22, "=", 0, 0, 0x00),
    row(23, "<=", 5, 0, 0x00),
    row(24, ">=", 5, 0, 0x00),
    row(25, "<<", 0, 0, 0x00),
    row(26, ">>", 0, 0, 0x00),
    row(27, "<>", 5, 0, 0x00),
    row(28, ">", 5, 0, 0x00),
    row(29, "strcmp", 2, 2, 0x03),
    row(30, "stricmp", 2, 2, 0x03),
    row(31, "strlower", 2, 1, 0x01),
    row(32, "strupper", 2, 1, 0x01),
    row(33, "@true", 3, 1, 0x00),
    row(34, "@false", 3, 0, 0x00),
    row(35, "display", 2, 3, 0x06),
    row(36, "textbox", 2, 2, 0x03),
    row(37, "pause", 2, 2, 0x03),
    row(38, "askyesno", 2, 2, 0x03),
    row(39, "askline", 2, 3, 0x07),
    row(40, "message", 2, 2, 0x03),
    row(41, "parsedata", 2, 1, 0x01),
    row(42, "random", 2, 1, 0x00),
    row(43, "clipget", 2, 0, 0x00),
    row(44, "clipput", 2, 1, 0x01),
    row(45, "clipappend", 2, 1, 0x01),
    row(46, "debug", 2, 1, 0x00),
    row(47, "@on", 3, 1, 0x00),
    row(48, "@off", 3, 0, 0x00),
    row(49, "@parseonly", 3, 2, 0x00),
    reserved(50),
    row(51, "@cancel", 3, 1, 0x00),
    row(52, "@notify", 3, 2, 0x00),
    row(53, "exclusive", 2, 1, 0x00),
    row(54, "version", 2, 0, 0x00),
    row(55, "environ", 2, 1, 0x01),
    row(56, "strtrim", 2, 1, 0x01),
    row(57, "isnumber", 2, 1, 0x01),
    reserved(58),
    reserved(59),
    reserved(60),
    row(61, "execute", 4, 0, 0x00),
    row(62, "error", 2, 1, 0x00),
    row(63, "winarrange", 2, 1, 0x01),
    row(64, "wincloseall", 2, 100, 0x01),
    row(65, "winhide", 2, 1, 0x01),
    row(66, "winiconize", 2, 1, 0x01),
    row(67, "winzoom", 2, 1, 0x01),
    row(68, "winshow", 2, 1, 0x01),
    row(69, "winplace", 2, 5, 0x10),
    row(70, "winactivate", 2, 1, 0x01),
    row(71, "wingetact", 2, 0, 0x00),
    row(72, "winwaitcls", 2, 1, 0x01),
    reserved(73),
    row(74, "filecopy", 2, 2, 0x03),
    row(75, "filemove", 2, 2, 0x03),
    row(76, "filedelete", 2, 1, 0x01),
    row(77, "filerename", 2, 2, 0x03),
    row(78, "logdisk", 2, 1, 0x01),
    row(79, "dirmake", 2, 1, 0x01),
    row(80, "dirremove", 2, 1, 0x01),
    row(81, "dirchange", 2, 1, 0x01),
    row(82, "dirget", 2, 0, 0x00),
    row(83, "boop", 4, 0, 0x00),
    row(84, "dirhome", 2, 0, 0x00),
    row(85, "exit", 4, 0, 0x00),
    row(86, "runicon", 2, 2, 0x03),
    row(87, "runzoom", 2, 2, 0x03),
    row(88, "runhide", 2, 2, 0x03),
    row(89, "run", 2, 2, 0x03),
    row(90, "beep", 4, 0, 0x00),
    row(91, "yield", 4, 0, 0x00),
    row(92, "char2num", 2, 1, 0x01),
    row(93, "num2char", 2, 1, 0x00),
    row(94, "<", 5, 0, 0x00),
    row(95, "winclose", 2, 1, 0x01),
    reserved(96),
    reserved(97),
    reserved(98),
    reserved(99),
    reserved(100),
    reserved(101),
    reserved(102),
    reserved(103),
    row(104, "fileexist", 2, 1, 0x01),
    row(105, "strindex", 2, 4, 0x03),
    row(106, "drop", 6, 0, 0x00),
    row(107, "min", 2, 100, 0x00),
    row(108, "max", 2, 100, 0x00),
    row(109, "strfill", 2, 2, 0x01),
    row(110, "isdefined", 6, 0, 0x00),
    row(111, "delay", 2, 1, 0x00),
    row(112, "datetime", 2, 0, 0x00),
    row(113, "ignoreinput", 2, 1, 0x00),
    row(114, "strfix", 2, 3, 0x03),
    row(115, "@stack", 3, 1, 0x00),
    row(116, "@arrange", 3, 2, 0x00),
    row(117, "@tile", 3, 2, 0x00),
    row(118, "@rows", 3, 3, 0x00),
    row(119, "@columns", 3, 4, 0x00),
    row(120, "@backscan", 3, 1, 0x00),
    row(121, "@fwdscan", 3, 0, 0x00),
    row(122, "wintitle", 2, 2, 0x03),
    row(123, "@yes", 3, 1, 0x00),
    row(124, "@no", 3, 0, 0x00),
    row(125, "filelocate", 2, 1, 0x01),
    row(126, "strscan", 2, 4, 0x03),
    row(127, "currentfile", 2, 0, 0x00),
    row(128, "setdisplay", 2, 3, 0x07),
    row(129, "iniread", 2, 3, 0x07),
    row(130, "iniwrite", 2, 3, 0x07),
    row(131, "terminate", 2, 3, 0x06),
    row(132, "itemselect", 2, 3, 0x07),
    row(133, "itemizewin", 2, 1, 0x01),
    row(134, "itemizefile", 2, 1, 0x01),
    row(135, "itemizedir", 2, 1, 0x01),
    row(136, "otherdir", 2, 0, 0x00),
    row(137, "winversion", 2, 1, 0x00),
    row(138, "filesize", 2, 1, 0x01),
    row(139, "disksize", 2, 1, 0x01),
    row(140, "otherupd", 2, 0, 0x00),
}};

// Rows are fetched by using the id as an index, so a row out of place would return another
// symbol's data.
constexpr bool ids_are_positions()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].id != i) return false;
    return true;
}
// The array takes its size from SymbolCount, so this pins that constant. A row left out of the
// list shows up in the next check instead: the array's tail is filled with zeros, and id 0 does
// not match the last position.
static_assert(table.size() == 141, "the symbol table has 141 rows");
static_assert(ids_are_positions(), "every row's id equals its position");

// Divides the named rows between the two lookups: these go to the identifier groups, the rest to
// the operator candidates. "mod" has the operator kind but begins with a letter, so it is found as
// an identifier.
constexpr bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@'; }


// Identifiers: the named rows grouped by length and first character, each group in table
// order. Keywords are at most 11 characters, so longer identifiers are never looked up.
constexpr std::size_t MaxKeywordLength = 11;
// Room per group, not a count of what is there; groups_fit() stops the build when a new keyword
// would need more.
constexpr std::size_t MaxPerGroup = 8;

// Letters give 0 to 25 in either case and "@" gives 26. The character must have passed
// is_name_start(), otherwise the index would fall outside the 27 columns.
constexpr std::size_t first_index(char c)
{
    return c == '@' ? 26 : static_cast<std::size_t>(platform::fold_case(c) - 'a');
}

// A keyword's lower-case letters packed into two words, so that a candidate is compared in two
// steps instead of letter by letter.
struct PackedName {
    // The first eight characters are in low, the following ones in high, and unused bytes stay
    // zero.
    std::uint64_t low = 0, high = 0;
    constexpr bool operator==(const PackedName&) const = default;
};

constexpr PackedName pack(std::string_view text)
{
    PackedName p;
    // Characters from the seventeenth on would be ignored. Keywords and the identifiers compared
    // with them have at most 11, so equal packed names mean equal texts apart from case.
    for (std::size_t i = 0; i < text.size() && i < 16; ++i) {
        // Going through unsigned char keeps a code above 127 within its own byte; a sign-extended
        // value would set the bits of all the bytes above it. The first character lands in the
        // lowest byte, so "abs" packs to 0x736261.
        const auto c = static_cast<std::uint64_t>(static_cast<unsigned char>(platform::fold_case(text[i])));
        if (i < 8)
            p.low |= c << (8 * i);
        else
            p.high |= c << (8 * (i - 8));
    }
    return p;
}

// The entries at the same index in ids and names belong together, and only the first count of them
// are in use.
struct Group {
    std::uint8_t count = 0;
    std::uint8_t ids[MaxPerGroup] = {};
    PackedName names[MaxPerGroup] = {};
};

using Groups = std::array<std::array<Group, 27>, MaxKeywordLength + 1>;

// Sorts each identifier row into the group for its length and first character. Length 6 with "s",
// for example, collects ids 9, 10, 11, 29 and 114, so a lookup there compares at most five names.
constexpr Groups identifier_groups()
{
    Groups g{};
    for (const SymbolRow& r : table) {
        // The length test comes first because a reserved row has no first character to read.
        if (r.name_length == 0 || !is_name_start(r.name[0])) continue;
        Group& slot = g[r.name_length][first_index(r.name[0])];
        if (slot.count < MaxPerGroup) {
            slot.names[slot.count] = pack(r.name);
            slot.ids[slot.count++] = r.id;
        }
    }
    return g;
}

constexpr Groups by_length_and_first = identifier_groups();

// Counts again with plain integers, because a Group stops counting when it is full and so could
// not show that a row had been left out.
constexpr bool groups_fit()
{
    std::array<std::array<int, 27>, MaxKeywordLength + 1> n{};
    for (const SymbolRow& r : table) {
        if (r.name_length == 0 || !is_name_start(r.name[0])) continue;
        // Must come before the count below, which uses the length as an index.
        if (r.name_length > MaxKeywordLength) return false;
        if (++n[r.name_length][first_index(r.name[0])] > static_cast<int>(MaxPerGroup)) return false;
    }
    return true;
}
static_assert(groups_fit(), "every keyword fits its group");

// Operators: for each first character, the rows whose name begins with it, in table order,
// so that the first full match is the one a scan of the whole table would find.
constexpr std::size_t MaxCandidates = 4;

// Ids stay in table order, which match_operator() relies on to try two-character names before the
// one-character name.
struct Candidates {
    std::uint8_t count = 0;
    std::uint8_t ids[MaxCandidates] = {};
};

// For "<" the list is 23, 25, 27 and 94, which uses all four places. A further operator beginning
// with "<" therefore needs a larger MaxCandidates.
constexpr auto operator_candidates()
{
    std::array<Candidates, 256> c{};
    for (const SymbolRow& r : table) {
        if (r.name_length == 0 || is_name_start(r.name[0])) continue;
        Candidates& slot = c[static_cast<unsigned char>(r.name[0])];
        if (slot.count < MaxCandidates) slot.ids[slot.count++] = r.id;
    }
    return c;
}

constexpr auto operators_by_first = operator_candidates();

// The list builder skips rows once a list is full, so the rows are counted here without that
// limit.
constexpr bool candidates_fit()
{
    std::array<int, 256> n{};
    for (const SymbolRow& r : table)
        if (r.name_length != 0 && !is_name_start(r.name[0])) ++n[static_cast<unsigned char>(r.name[0])];
    for (int k : n)
        if (k > static_cast<int>(MaxCandidates)) return false;
    return true;
}
static_assert(candidates_fit(), "every operator's first character has room for all its rows");

// match_operator() looks at no more than two characters, so a longer name would be accepted on its
// first two alone.
constexpr bool operators_are_short()
{
    for (const SymbolRow& r : table)
        if (r.name_length > 2 && !is_name_start(r.name[0])) return false;
    return true;
}
static_assert(operators_are_short(), "operator names have one or two characters");

} // namespace

// The id is not checked: it must be 0 to 140, so a -1 from a failed match has to be handled before
// calling this.
const SymbolRow& symbol(int id) { return table[static_cast<std::size_t>(id)]; }

int match_identifier(std::string_view identifier)
{
    // These tests also protect the lookup below: the length picks the row of the group table and
    // the first character its column.
    if (identifier.empty() || identifier.size() > MaxKeywordLength || !is_name_start(identifier[0])) return -1;
    const Group& g = by_length_and_first[identifier.size()][first_index(identifier[0])];
    if (g.count == 0) return -1;
    // The group already fixes the length, so comparing packed names settles the match. "StrLen"
    // folds to the key of row 9 and returns 9, while "strlex" reaches the same group and returns
    // -1.
    const PackedName key = pack(identifier);
    for (std::size_t k = 0; k < g.count; ++k)
        if (g.names[k] == key) return g.ids[k];
    return -1;
}

int match_operator(std::string_view text)
{
    if (text.empty()) return -1;
    // Every operator name has one or two characters; the candidates share the first.
    const Candidates& c = operators_by_first[static_cast<unsigned char>(platform::fold_case(text[0]))];
    // With "<=5" the first candidate, 23, matches on "=". With "<5" the candidates 23, 25 and 27
    // fail on "5" and 94 is returned.
    for (std::size_t k = 0; k < c.count; ++k) {
        const SymbolRow& r = table[c.ids[k]];
        // The first character is already known to match, so a one-character name needs no further
        // test. This is right only because the longer names come earlier in the list.
        if (r.name_length == 1) return r.id;
        // The size test lets a lone "<" at the end of the text pass over the two-character names
        // and reach its own row.
        if (text.size() >= 2 && platform::fold_case(text[1]) == r.name[1]) return r.id;
    }
    return -1;
}

} // namespace script
