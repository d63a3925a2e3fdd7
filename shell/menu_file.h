// The menu file: its line rules and line classes, the parse that turns it into the menu bar,
// and loading it, with the state that lives from one load to the next.
#pragma once
#include "platform/menu_source.h"
#include "shell/menu_bar.h"

#include <cstddef>
#include <string>
#include <string_view>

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

// Reads the text line by line: a line ends at CR or Ctrl-Z (the character after the
// terminator is taken to be LF and skipped unread); LF alone does not end a line; a line
// longer than 257 characters gives its first 257, skips two more and goes on. A NUL ends the
// text.
class MenuLineReader {
public:
    explicit MenuLineReader(std::string_view text) : m_text(text.substr(0, text.find('\0'))) {}
    bool next(MenuLine& line);
    // The length of the text, up to its first NUL.
    std::size_t size() const { return m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    // The first Ctrl-Z at or after the position (the text's length when none), once looked for.
    std::size_t m_next_ctrl_z = std::string_view::npos;
};

enum class LineClass { Skipped, Title, Item, Command, None };

// Skipped: no printable character, or "'" or ";" in the first column. Otherwise: over 256
// characters none; printable first character a title; one blank then a printable an item;
// a tab, or two blanks, a command; anything else none.
LineClass classify(std::string_view line);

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
ParseStep parse_step(ParseState state, LineClass cls);

// How a parse ended: message is the specific message to show first (0 for none); after an
// error the offending line is shown in a box captioned with message 502.
struct ParseResult {
    bool error = false;
    int message = 0;
    std::string line;
};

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

// Reads the opened file into text (its length plus a NUL), at most 65534 bytes per read.
ReadFault read_whole(platform::MenuSource& source, platform::MenuFile& file, std::string& text);

// Load menu: reads the file and replaces the main window's bar. True when a new bar was
// installed, even if the parse stopped at an error.
bool load_menu(script::Interpreter& in, MenuFileState& menu, MenuBuilder& builder);

} // namespace shell
