// The menu file: its line rules and line classes, the parse that turns it into the menu bar,
// and loading it, with the state that lives from one load to the next.
#pragma once
#include "platform/menu_source.h"
#include "script/messages.h"
#include "shell/menu_bar.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace script { struct Interpreter; }

namespace shell {

constexpr std::string_view DefaultMenuFileName = "BAYLARK.BLM";
constexpr std::uint64_t MaxMenuFileLength = 65533;
constexpr std::size_t MaxMenuRead = 65534;   // bytes per read
constexpr std::size_t MaxMenuLine = 257;     // characters of a line taken into the line buffer
constexpr std::size_t MaxClassifiedLine = 256;
constexpr int FirstItemId = 5000;

// One line of the file and the offset of its first character.
struct MenuLine {
    std::size_t offset = 0;
    std::string_view text;
};

enum class LineClass { Skipped, Title, Item, Command, None };

// Skipped: no printable character, or "'" or ";" in the first column. Otherwise: over 256
// characters none; printable first character a title; one blank then a printable an item;
// a tab, or two blanks, a command; anything else none.
LineClass classify(std::string_view line);

// Reads the text line by line: a line ends at CR or Ctrl-Z (the character after the
// terminator is taken to be LF and skipped unread); LF alone does not end a line; a line
// longer than 257 characters gives its first 257, skips two more and goes on. A NUL ends the
// text. The lines are views into the text, which must outlive them.
class MenuLineReader {
public:
    explicit MenuLineReader(std::string_view text);
    bool next(MenuLine& line);
    // The next line and its class (as classify gives it).
    bool next(MenuLine& line, LineClass& cls);
    // The length of the text, up to its first NUL.
    std::size_t size() const { return m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

struct TitleText {
    std::string_view text;
    bool row_break = false; // a leading "|": the title starts a new row of the bar
};
TitleText title_text(std::string_view line);

struct ItemText {
    std::string_view text;
    bool separator_before = false; // a leading "_"
    bool column_break = false;     // a leading "|" (only when there is no "_")
};
ItemText item_text(std::string_view line);

// The parse state machine of a load.
enum class ParseState { Start, Title, Item, Body };
enum class ParseAction {
    Ignore,
    FirstDropDown, // remember the title, create its drop-down
    AddItem,
    NextDropDown, // append the pending drop-down, remember the title, create its drop-down
    Fail,
};
struct ParseStep {
    ParseAction action = ParseAction::Ignore;
    ParseState next = ParseState::Start;
    int message = 0; // the message of a failing step
};
// The parse step of a line; inline, since the parse takes it for every line.
inline ParseStep parse_step(ParseState state, LineClass cls)
{
    if (cls == LineClass::Skipped) return {ParseAction::Ignore, state, 0};
    if (cls == LineClass::None) return {ParseAction::Fail, state, 0};
    const bool title = cls == LineClass::Title, item = cls == LineClass::Item;
    switch (state) {
    case ParseState::Start:
        if (title) return {ParseAction::FirstDropDown, ParseState::Title, 0};
        return {ParseAction::Ignore, ParseState::Start, 0};
    case ParseState::Title:
        if (item) return {ParseAction::AddItem, ParseState::Item, 0};
        return {ParseAction::Fail, state, msg::DropDownNeeded};
    case ParseState::Item:
        if (title || item) return {ParseAction::Fail, state, msg::CommandLinesNeeded};
        return {ParseAction::Ignore, ParseState::Body, 0};
    case ParseState::Body:
        if (title) return {ParseAction::NextDropDown, ParseState::Title, 0};
        if (item) return {ParseAction::AddItem, ParseState::Item, 0};
        return {ParseAction::Ignore, ParseState::Body, 0};
    }
    return {ParseAction::Fail, state, msg::InternalError121};
}

// How a parse ended: message is the specific message to show first (0 for none); after an
// error the offending line is shown in a box captioned with message 502.
struct ParseResult {
    bool error = false;
    int message = 0;
    std::string line;
    std::size_t offset = 0; // of the offending line in the text
};

// The line (counting from 1) on which the character at offset stands: one more than the
// carriage returns before it.
int line_number_at(std::string_view text, std::size_t offset);

// Parses the text into the bar, numbering items from next_id on; returns how it ended.
ParseResult parse_menu(std::string_view text, MenuBuilder& builder, MenuBuilder::Handle bar, int& next_id);

// What lives from one load of the menu file to the next.
struct MenuFileState {
    std::string file_name{DefaultMenuFileName};
    std::string remembered_path; // where the file was last opened
    bool path_valid = false;
    platform::FileStamp stamp;   // the file's stamp at the last load
    int next_id = FirstItemId;   // the first identifier no item has
    bool invalid = false;        // set while a load runs; left set when it fails early
    bool busy = false;           // a load or a menu command is under way, its boxes may be open
};

// Marks the menu file busy for the life of a load or a command, restoring what it was.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : m_busy(busy), m_was(busy) { busy = true; }
    ~BusyGuard() { m_busy = m_was; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_busy;
    bool m_was;
};

// Why a whole-file read failed.
enum class ReadFault { None, Allocate, Lock, Read, TooBig };

// The menu file as read: the work area and the text in it. A file without any CR reads as CR
// LF lines, which are then a copy of their own.
class MenuText {
public:
    std::string_view text() const { return m_converted ? std::string_view(m_lines) : std::string_view(m_block.data(), m_length); }
    void clear();

private:
    friend ReadFault read_whole(platform::MenuSource& source, platform::MenuFile& file, MenuText& text);
    platform::MenuBlock m_block;
    std::size_t m_length = 0;
    std::string m_lines;
    bool m_converted = false;
};

// Reads the opened file into text: a work area asked for as its length plus one byte, and made
// the limit plus one when smaller, so that a file that grew since its length was taken is
// seen; at most 65534 bytes per read.
ReadFault read_whole(platform::MenuSource& source, platform::MenuFile& file, MenuText& text);

// Load menu: reads the file and replaces the main window's bar. True when a new bar was
// installed, even if the parse stopped at an error.
bool load_menu(script::Interpreter& in, MenuFileState& menu, MenuBuilder& builder);

// --- the line reader, inline: the load and the scan spend most of their time here -------

namespace line_rules {

inline bool printable(char c) { return static_cast<unsigned char>(c) - 33u <= 126u - 33u; }

// A line's class from its first characters and its length. Whether the line holds a printable
// character at all is looked at only where the first two characters leave it open, so a
// title, an item or a command line costs a few compares.
inline LineClass classify_line(const char* p, std::size_t length)
{
    if (length == 0) return LineClass::Skipped;
    const char c0 = p[0];
    const bool over_long = length > MaxClassifiedLine;
    if (printable(c0)) {
        if (c0 == '\'' || c0 == ';') return LineClass::Skipped;
        return over_long ? LineClass::None : LineClass::Title;
    }
    if (length >= 2 && c0 == ' ') {
        const char c1 = p[1];
        if (printable(c1)) return over_long ? LineClass::None : LineClass::Item;
        // Two blanks and a printable: the usual command line.
        if (c1 == ' ' && length >= 3 && printable(p[2])) return over_long ? LineClass::None : LineClass::Command;
    }
    std::size_t k = 1;
    while (k < length && !printable(p[k])) ++k;
    if (k == length) return LineClass::Skipped;
    if (over_long) return LineClass::None;
    if (c0 == '\t') return LineClass::Command;
    if (c0 == ' ' && p[1] == ' ') return LineClass::Command;
    return LineClass::None;
}

// The first CR or Ctrl-Z of text[from, limit), or limit (from < limit <= size): byte by byte.
std::size_t find_line_end_bytewise(const char* text, std::size_t from, std::size_t limit);

// The same, sixteen bytes at a time where the platform can; every load lies inside
// text[0, size).
inline std::size_t find_line_end(const char* text, std::size_t size, std::size_t from, std::size_t limit)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i ctrl_z = _mm_set1_epi8('\x1a');
    std::size_t pos = from;
    // Sixteen bytes at pos lie inside the text while pos < size - 15.
    const std::size_t last = size >= 16 ? std::min(limit, size - 15) : 0;
    while (pos < last) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, ctrl_z));
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)))
            return std::min(pos + static_cast<std::size_t>(std::countr_zero(mask)), limit);
        pos += 16;
    }
    if (pos >= limit) return limit;
    return find_line_end_bytewise(text, pos, limit);
#else
    (void)size;
    return find_line_end_bytewise(text, from, limit);
#endif
}

} // namespace line_rules

inline bool MenuLineReader::next(MenuLine& line)
{
    const std::size_t start = m_pos;
    const std::size_t size = m_text.size();
    if (start >= size) return false;
    const std::size_t end = line_rules::find_line_end(m_text.data(), size, start, std::min(size, start + MaxMenuLine));
    line.offset = start;
    line.text = std::string_view(m_text.data() + start, end - start);
    // The terminator (or, after 257 characters, the next character) and one more are skipped.
    m_pos = end + 2;
    return true;
}

inline bool MenuLineReader::next(MenuLine& line, LineClass& cls)
{
    if (!next(line)) return false;
    cls = line_rules::classify_line(line.text.data(), line.text.size());
    return true;
}

} // namespace shell
