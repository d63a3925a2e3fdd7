// The menu command runner: takes a chosen item's identifier, re-reads the menu file (reloading
// it instead when it changed), cuts out the item's command lines and runs them.
#pragma once
#include "shell/menu_bar.h"
#include "shell/menu_file.h"
#include "shell/run_hooks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace script { struct Interpreter; }

namespace shell {

// The start-up command the main window posts once at start-up.
constexpr int StartupCommand = 1234;
constexpr std::int32_t StartupParameter = 4321;
// The current identifier before the first item line: a value no item has.
constexpr int NoItemId = 29999;

// First start: the start-up block runs, whatever identifier was given.
enum class StartMode { Normal, FirstStart };

enum class ScanState { Start, Title, Item, Body };

// How a scan ended. A failed scan shows message (with a beep, when not 0) and then the box
// with the last line read; otherwise [start, end) is the block, run unless run is false.
struct ScanOutcome {
    bool failed = false;
    int message = 0;
    std::optional<std::size_t> start;
    std::optional<std::size_t> end;
    bool run = true;
    std::string last_line;
    std::size_t last_offset = 0; // of the last line in the text
};

// The scan's state machine, one line at a time. The lines it is given must stay alive until
// finish(), which copies the last of them.
class MenuScanner {
public:
    MenuScanner(int wanted, StartMode mode);
    // Takes the next line; false once the scan is over (an end was found or a step failed).
    bool step(const MenuLine& line);
    // The same with the line's class already known.
    bool step(const MenuLine& line, LineClass cls);
    // Closes the scan at the end of a text of this length.
    ScanOutcome finish(std::size_t text_length);

    ScanState state = ScanState::Start;

private:
    friend ScanOutcome scan_menu(std::string_view text, int wanted, StartMode mode);
    bool take(const MenuLine& line, LineClass cls);
    bool fail(int message);
    void next_item();

    ScanOutcome m_out;
    std::string_view m_last_line;
    std::size_t m_last_offset = 0;
    StartMode m_mode;
    int m_wanted;
    int m_current = NoItemId;
    int m_next = FirstItemId;
};

// Scans the text with the menu file's line rules to the wanted item's command lines.
ScanOutcome scan_menu(std::string_view text, int wanted, StartMode mode);

// What choosing an item found: the file as read for it, and where the item's command lines
// lie in it; they run only when run is set.
struct ItemLines {
    MenuText file;
    std::size_t start = 0;
    std::size_t end = 0;
    bool run = false;
    std::string_view block() const { return file.text().substr(start, end - start); }
};

class MenuRunner {
public:
    MenuRunner(script::Interpreter& in, MenuBuilder& builder, RunHooks& hooks)
        : m_in(in), m_builder(builder), m_hooks(hooks)
    {
    }

    MenuFileState& menu_file() { return m_menu; }
    // Load menu with this runner's menu file state (start-up and "Re&load Menu").
    bool load_menu();
    // A WM_COMMAND from the main window. Refused with a beep while a run or a load is under
    // way; with a beep and message 529 while the menu is invalid.
    void run_menu_command(int id, std::int32_t param);
    // Re-opens and scans the file and runs the item; false when nothing ran.
    bool find_and_run_item(int id, StartMode mode);
    // Re-opens, re-reads and scans the file to the item (reloading the menu instead when the
    // file changed), showing the boxes of a failure: true when the item's lines were found.
    bool find_item(int id, StartMode mode, ItemLines& lines);

    // The menu file's text as read for the item whose lines are running (the block the
    // interpreter reads lies in it); empty between runs.
    std::string_view running_text() const { return m_running ? m_running->file.text() : std::string_view(); }

    bool first_start() const { return m_first_start; }
    void clear_first_start() { m_first_start = false; }

private:
    script::Interpreter& m_in;
    MenuBuilder& m_builder;
    RunHooks& m_hooks;
    MenuFileState m_menu;
    bool m_first_start = true;
    const ItemLines* m_running = nullptr;
};

} // namespace shell
