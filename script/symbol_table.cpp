// The symbol table. Row order matters: the operator match takes the first row whose name
// begins the input, so every two-character operator stands before its one-character prefix.
#include "script/symbol_table.h"

#include "platform/ascii_case.h"

#include <bit>
#include <cstring>

namespace script {
namespace {

constexpr SymbolRow row(int id, std::string_view name, int kind, int arity, int mask)
{
    return SymbolRow{static_cast<std::uint8_t>(id), static_cast<SymbolKind>(kind),
                     static_cast<std::uint16_t>(arity), static_cast<std::uint16_t>(mask),
                     static_cast<std::uint16_t>(name.size()), name};
}

constexpr SymbolRow reserved(int id) { return row(id, "", 0, 0, 0); }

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

constexpr bool ids_are_positions()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].id != i) return false;
    return true;
}
static_assert(table.size() == 141, "the symbol table has 141 rows");
static_assert(ids_are_positions(), "every row's id equals its position");

constexpr bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@'; }


// Keywords are at most 11 characters, so longer identifiers are never looked up.
constexpr std::size_t MaxKeywordLength = 11;

constexpr std::size_t first_index(char c)
{
    return c == '@' ? 26 : static_cast<std::size_t>(platform::fold_case(c) - 'a');
}

// A keyword's lower-case letters packed into two words, so that a candidate is compared in two
// steps instead of letter by letter.
struct PackedName {
    std::uint64_t low = 0, high = 0;
    constexpr bool operator==(const PackedName&) const = default;
};

constexpr PackedName pack(std::string_view text)
{
    PackedName p;
    for (std::size_t i = 0; i < text.size() && i < 16; ++i) {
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

struct Candidates {
    std::uint8_t count = 0;
    std::uint8_t ids[MaxCandidates] = {};
};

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
    for (std::size_t k = 0; k < c.count; ++k) {
        const SymbolRow& r = table[c.ids[k]];
        if (r.name_length == 1) return r.id;
        if (text.size() >= 2 && platform::fold_case(text[1]) == r.name[1]) return r.id;
    }
    return -1;
}

} // namespace script
