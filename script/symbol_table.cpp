// The symbol table. Row order matters: the operator match takes the first row whose name
// begins the input, so every two-character operator stands before its one-character prefix.
#include "script/symbol_table.h"

#include "platform/ascii_case.h"

#include <bit>
#include <cstring>

namespace script {
namespace {

constexpr SymbolRow row(int id, std::string_view name, SymbolKind kind, int arity, int mask)
{
    return SymbolRow{static_cast<std::uint8_t>(id), kind,
                     static_cast<std::uint16_t>(arity), static_cast<std::uint16_t>(mask),
                     static_cast<std::uint16_t>(name.size()), name};
}

constexpr SymbolRow reserved(int id) { return row(id, "", SymbolKind::Operator, 0, 0); }

using enum SymbolKind;

constexpr std::array<SymbolRow, SymbolCount> table = {{
    row(sym::Plus, "+", UnaryOperator, 0, 0x00),
    row(sym::Minus, "-", UnaryOperator, 0, 0x00),
    row(sym::Divide, "/", Operator, 0, 0x00),
    row(sym::Mod, "mod", Operator, 0, 0x00),
    row(sym::LParen, "(", Operator, 0, 0x00),
    row(sym::RParen, ")", Operator, 0, 0x00),
    row(sym::Times, "*", Operator, 0, 0x00),
    row(sym::Abs, "abs", Function, 1, 0x00),
    row(sym::Comma, ",", Operator, 0, 0x00),
    row(sym::StrLen, "strlen", Function, 1, 0x01),
    row(sym::StrCat, "strcat", Function, 100, 0x01),
    row(sym::StrSub, "strsub", Function, 3, 0x01),
    row(sym::Average, "average", Function, 100, 0x00),
    row(sym::NotEqual, "!=", Comparison, 0, 0x00),
    row(sym::Not, "!", UnaryOperator, 0, 0x00),
    row(sym::Complement, "~", UnaryOperator, 0, 0x00),
    row(sym::LogicalAnd, "&&", Operator, 0, 0x00),
    row(sym::BitAnd, "&", Operator, 0, 0x00),
    row(sym::LogicalOr, "||", Operator, 0, 0x00),
    row(sym::BitOr, "|", Operator, 0, 0x00),
    row(sym::BitXor, "^", Operator, 0, 0x00),
    row(sym::Equal, "==", Comparison, 0, 0x00),
    row(sym::Assign, "=", Operator, 0, 0x00),
    row(sym::LessEqual, "<=", Comparison, 0, 0x00),
    row(sym::GreaterEqual, ">=", Comparison, 0, 0x00),
    row(sym::ShiftLeft, "<<", Operator, 0, 0x00),
    row(sym::ShiftRight, ">>", Operator, 0, 0x00),
    row(sym::NotEqual2, "<>", Comparison, 0, 0x00),
    row(sym::Greater, ">", Comparison, 0, 0x00),
    row(sym::StrCmp, "strcmp", Function, 2, 0x03),
    row(sym::StrICmp, "stricmp", Function, 2, 0x03),
    row(sym::StrLower, "strlower", Function, 1, 0x01),
    row(sym::StrUpper, "strupper", Function, 1, 0x01),
    row(sym::True, "@true", Constant, 1, 0x00),
    row(sym::False, "@false", Constant, 0, 0x00),
    row(sym::Display, "display", Function, 3, 0x06),
    row(sym::TextBox, "textbox", Function, 2, 0x03),
    row(sym::Pause, "pause", Function, 2, 0x03),
    row(sym::AskYesNo, "askyesno", Function, 2, 0x03),
    row(sym::AskLine, "askline", Function, 3, 0x07),
    row(sym::Message, "message", Function, 2, 0x03),
    row(sym::ParseData, "parsedata", Function, 1, 0x01),
    row(sym::Random, "random", Function, 1, 0x00),
    row(sym::ClipGet, "clipget", Function, 0, 0x00),
    row(sym::ClipPut, "clipput", Function, 1, 0x01),
    row(sym::ClipAppend, "clipappend", Function, 1, 0x01),
    row(sym::Debug, "debug", Function, 1, 0x00),
    row(sym::On, "@on", Constant, 1, 0x00),
    row(sym::Off, "@off", Constant, 0, 0x00),
    row(sym::ParseOnly, "@parseonly", Constant, 2, 0x00),
    reserved(50),
    row(sym::Cancel, "@cancel", Constant, 1, 0x00),
    row(sym::Notify, "@notify", Constant, 2, 0x00),
    row(sym::Exclusive, "exclusive", Function, 1, 0x00),
    row(sym::Version, "version", Function, 0, 0x00),
    row(sym::Environ, "environ", Function, 1, 0x01),
    row(sym::StrTrim, "strtrim", Function, 1, 0x01),
    row(sym::IsNumber, "isnumber", Function, 1, 0x01),
    reserved(58),
    reserved(59),
    reserved(60),
    row(sym::Execute, "execute", Statement, 0, 0x00),
    row(sym::Error, "error", Function, 1, 0x00),
    row(sym::WinArrange, "winarrange", Function, 1, 0x01),
    row(sym::WinCloseAll, "wincloseall", Function, 100, 0x01),
    row(sym::WinHide, "winhide", Function, 1, 0x01),
    row(sym::WinIconize, "winiconize", Function, 1, 0x01),
    row(sym::WinZoom, "winzoom", Function, 1, 0x01),
    row(sym::WinShow, "winshow", Function, 1, 0x01),
    row(sym::WinPlace, "winplace", Function, 5, 0x10),
    row(sym::WinActivate, "winactivate", Function, 1, 0x01),
    row(sym::WinGetAct, "wingetact", Function, 0, 0x00),
    row(sym::WinWaitCls, "winwaitcls", Function, 1, 0x01),
    reserved(73),
    row(sym::FileCopy, "filecopy", Function, 2, 0x03),
    row(sym::FileMove, "filemove", Function, 2, 0x03),
    row(sym::FileDelete, "filedelete", Function, 1, 0x01),
    row(sym::FileRename, "filerename", Function, 2, 0x03),
    row(sym::LogDisk, "logdisk", Function, 1, 0x01),
    row(sym::DirMake, "dirmake", Function, 1, 0x01),
    row(sym::DirRemove, "dirremove", Function, 1, 0x01),
    row(sym::DirChange, "dirchange", Function, 1, 0x01),
    row(sym::DirGet, "dirget", Function, 0, 0x00),
    row(sym::Boop, "boop", Statement, 0, 0x00),
    row(sym::DirHome, "dirhome", Function, 0, 0x00),
    row(sym::Exit, "exit", Statement, 0, 0x00),
    row(sym::RunIcon, "runicon", Function, 2, 0x03),
    row(sym::RunZoom, "runzoom", Function, 2, 0x03),
    row(sym::RunHide, "runhide", Function, 2, 0x03),
    row(sym::Run, "run", Function, 2, 0x03),
    row(sym::Beep, "beep", Statement, 0, 0x00),
    row(sym::Yield, "yield", Statement, 0, 0x00),
    row(sym::Char2Num, "char2num", Function, 1, 0x01),
    row(sym::Num2Char, "num2char", Function, 1, 0x00),
    row(sym::Less, "<", Comparison, 0, 0x00),
    row(sym::WinClose, "winclose", Function, 1, 0x01),
    reserved(96),
    reserved(97),
    reserved(98),
    reserved(99),
    reserved(100),
    reserved(101),
    reserved(102),
    reserved(103),
    row(sym::FileExist, "fileexist", Function, 1, 0x01),
    row(sym::StrIndex, "strindex", Function, 4, 0x03),
    row(sym::Drop, "drop", Special, 0, 0x00),
    row(sym::Min, "min", Function, 100, 0x00),
    row(sym::Max, "max", Function, 100, 0x00),
    row(sym::StrFill, "strfill", Function, 2, 0x01),
    row(sym::IsDefined, "isdefined", Special, 0, 0x00),
    row(sym::Delay, "delay", Function, 1, 0x00),
    row(sym::DateTime, "datetime", Function, 0, 0x00),
    row(sym::IgnoreInput, "ignoreinput", Function, 1, 0x00),
    row(sym::StrFix, "strfix", Function, 3, 0x03),
    row(sym::Stack, "@stack", Constant, 1, 0x00),
    row(sym::Arrange, "@arrange", Constant, 2, 0x00),
    row(sym::Tile, "@tile", Constant, 2, 0x00),
    row(sym::Rows, "@rows", Constant, 3, 0x00),
    row(sym::Columns, "@columns", Constant, 4, 0x00),
    row(sym::BackScan, "@backscan", Constant, 1, 0x00),
    row(sym::FwdScan, "@fwdscan", Constant, 0, 0x00),
    row(sym::WinTitle, "wintitle", Function, 2, 0x03),
    row(sym::Yes, "@yes", Constant, 1, 0x00),
    row(sym::No, "@no", Constant, 0, 0x00),
    row(sym::FileLocate, "filelocate", Function, 1, 0x01),
    row(sym::StrScan, "strscan", Function, 4, 0x03),
    row(sym::CurrentFile, "currentfile", Function, 0, 0x00),
    row(sym::SetDisplay, "setdisplay", Function, 3, 0x07),
    row(sym::IniRead, "iniread", Function, 3, 0x07),
    row(sym::IniWrite, "iniwrite", Function, 3, 0x07),
    row(sym::Terminate, "terminate", Function, 3, 0x06),
    row(sym::ItemSelect, "itemselect", Function, 3, 0x07),
    row(sym::ItemizeWin, "itemizewin", Function, 1, 0x01),
    row(sym::ItemizeFile, "itemizefile", Function, 1, 0x01),
    row(sym::ItemizeDir, "itemizedir", Function, 1, 0x01),
    row(sym::OtherDir, "otherdir", Function, 0, 0x00),
    row(sym::WinVersion, "winversion", Function, 1, 0x00),
    row(sym::FileSize, "filesize", Function, 1, 0x01),
    row(sym::DiskSize, "disksize", Function, 1, 0x01),
    row(sym::OtherUpd, "otherupd", Function, 0, 0x00),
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


// Keywords are at most 11 characters, so longer identifiers are never looked up.
constexpr std::size_t MaxKeywordLength = 11;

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

constexpr bool keywords_are_short()
{
    for (const SymbolRow& r : table)
        if (r.name_length > MaxKeywordLength && is_name_start(r.name[0])) return false;
    return true;
}
static_assert(keywords_are_short(), "every keyword has at most 11 characters");

// fold_case() on eight packed bytes at once: letters A-Z made lower case, every other byte
// left as it is.
constexpr std::uint64_t lower_bytes(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const std::uint64_t seven = x & ~highs;
    const std::uint64_t at_least_a = seven + (0x80 - 'A') * ones; // high bit: byte >= 'A'
    const std::uint64_t past_z = seven + (0x80 - 'Z' - 1) * ones;  // high bit: byte > 'Z'
    const std::uint64_t upper = at_least_a & ~past_z & ~x & highs;
    return x | (upper >> 2);
}

// A name of at most 11 characters packed as pack() does it, the case folded eight bytes at once.
// When at least eight bytes may be read from its start, the first eight are read in one load.
PackedName quick_pack(std::string_view text, std::size_t readable)
{
    PackedName p;
    const std::size_t n = text.size();
    const std::size_t low = n < 8 ? n : 8;
    if (readable >= 8 && std::endian::native == std::endian::little) {
        std::memcpy(&p.low, text.data(), 8);
        if (low < 8) p.low &= (std::uint64_t{1} << (8 * low)) - 1;
    } else {
        for (std::size_t i = 0; i < low; ++i)
            p.low |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    for (std::size_t i = 8; i < n; ++i) p.high |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * (i - 8));
    p.low = lower_bytes(p.low);
    p.high = lower_bytes(p.high);
    return p;
}

constexpr bool lower_bytes_is_lower()
{
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<std::uint64_t>(c);
        const std::uint64_t word = u | (u << 24) | (std::uint64_t{0x41} << 40);
        const auto want = static_cast<std::uint64_t>(static_cast<unsigned char>(platform::fold_case(static_cast<char>(c))));
        if (lower_bytes(word) != (want | (want << 24) | (std::uint64_t{0x61} << 40))) return false;
    }
    return true;
}
static_assert(lower_bytes_is_lower(), "the eight-byte case fold is fold_case() on every byte");

// The keywords in one open-addressing table, filed by a hash of their packed names in table
// order (a name filed once, by its first row), so that a name is found in one or two probes.
constexpr std::size_t KeywordSlots = 512;

struct KeywordSlot {
    PackedName name;
    std::int16_t id = -1;
};

constexpr std::size_t keyword_home(const PackedName& p)
{
    const std::uint64_t mixed = (p.low ^ (p.high * 0x9E3779B97F4A7C15u)) * 0xFF51AFD7ED558CCDu;
    return static_cast<std::size_t>(mixed >> 55) & (KeywordSlots - 1);
}

constexpr std::array<KeywordSlot, KeywordSlots> make_keyword_slots()
{
    std::array<KeywordSlot, KeywordSlots> t{};
    for (const SymbolRow& r : table) {
        if (r.name_length == 0 || !is_name_start(r.name[0])) continue;
        const PackedName key = pack(r.name);
        std::size_t i = keyword_home(key);
        while (t[i].id >= 0 && !(t[i].name == key)) i = (i + 1) & (KeywordSlots - 1);
        if (t[i].id >= 0) continue; // the name of an earlier row
        t[i].name = key;
        t[i].id = static_cast<std::int16_t>(r.id);
    }
    return t;
}

constexpr auto keyword_slots = make_keyword_slots();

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

constexpr std::array<OperatorStart, 256> make_operator_starts()
{
    std::array<OperatorStart, 256> t{};
    for (std::size_t c = 0; c < 256; ++c) {
        OperatorStart& s = t[c];
        const Candidates& cand = operators_by_first[c];
        for (std::size_t k = 0; k < cand.count; ++k) {
            const SymbolRow& r = table[cand.ids[k]];
            if (r.name_length == 1) {
                s.single = static_cast<std::int8_t>(r.id);
                break; // rows after a one-character match are never reached
            }
            if (s.pairs < 3) {
                s.second[s.pairs] = r.name[1];
                s.pair_id[s.pairs++] = static_cast<std::int8_t>(r.id);
            }
        }
    }
    return t;
}

constexpr bool operator_starts_fit()
{
    for (std::size_t c = 0; c < 256; ++c) {
        int pairs = 0;
        const Candidates& cand = operators_by_first[c];
        for (std::size_t k = 0; k < cand.count && table[cand.ids[k]].name_length != 1; ++k) ++pairs;
        if (pairs > 3) return false;
    }
    for (const SymbolRow& r : table)
        if (r.name_length != 0 && !is_name_start(r.name[0]) && r.id > 127) return false; // ids fit 8 signed bits
    return true;
}
static_assert(operator_starts_fit(), "every operator's first character has room for its two-character rows");

constexpr std::array<std::uint32_t, MaxKeywordLength + 1> make_keyword_starts()
{
    std::array<std::uint32_t, MaxKeywordLength + 1> t{};
    for (const SymbolRow& r : table)
        if (r.name_length != 0 && is_name_start(r.name[0])) t[r.name_length] |= 1u << first_index(r.name[0]);
    return t;
}

} // namespace

constinit const std::array<OperatorStart, 256> operator_starts = make_operator_starts();
constinit const std::array<std::uint32_t, 12> keyword_starts = make_keyword_starts();

constinit const std::array<SymbolRow, SymbolCount> symbol_rows = table;

int match_identifier(std::string_view identifier) { return match_identifier(identifier, identifier.size()); }

int match_identifier(std::string_view identifier, std::size_t readable)
{
    if (identifier.empty() || identifier.size() > MaxKeywordLength || !is_name_start(identifier[0])) return -1;
    const PackedName key = quick_pack(identifier, readable);
    for (std::size_t i = keyword_home(key);; i = (i + 1) & (KeywordSlots - 1)) {
        const KeywordSlot& slot = keyword_slots[i];
        if (slot.id < 0) return -1;
        if (slot.name == key) return slot.id;
    }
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
