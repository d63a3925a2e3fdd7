#include "shell/menu_runner.h"

#include "script/interpreter.h"
#include "script/error_report.h"
#include "script/messages.h"

namespace shell {

MenuScanner::MenuScanner(int wanted, StartMode mode) : m_mode(mode), m_wanted(wanted)
{
    if (mode == StartMode::FirstStart) {
        state = ScanState::Item;
        m_current = FirstItemId;
        m_wanted = FirstItemId;
    }
}

bool MenuScanner::fail(int message)
{
    m_out.failed = true;
    m_out.message = message;
    return false;
}

void MenuScanner::next_item() { m_current = m_next++; }

// One line of the scan; inline, since the scan of a file takes it for every line.
inline bool MenuScanner::take(const MenuLine& line, LineClass cls)
{
    m_last_line = line.text;
    m_last_offset = line.offset;
    if (cls == LineClass::Skipped) return true;
    if (cls == LineClass::None) return fail(0);
    const bool title = cls == LineClass::Title, item = cls == LineClass::Item;
    switch (state) {
    case ScanState::Start:
        if (title) state = ScanState::Title;
        return true;
    case ScanState::Title:
        if (!item) return fail(msg::DropDownNeeded);
        next_item();
        state = ScanState::Item;
        return true;
    case ScanState::Item:
        if (title || item) {
            // At first start a file without command lines at its top has no start-up block.
            if (m_mode != StartMode::FirstStart) return fail(msg::CommandLinesNeeded);
            m_out.start = m_out.end = line.offset;
            m_out.run = false;
            return false;
        }
        if (m_current == m_wanted && !m_out.start) m_out.start = line.offset;
        state = ScanState::Body;
        return true;
    case ScanState::Body:
        if (item) next_item();
        if (title || item) {
            if (m_out.start) {
                m_out.end = line.offset;
                return false;
            }
            state = title ? ScanState::Title : ScanState::Item;
        }
        return true;
    }
    return fail(msg::InternalError526);
}

bool MenuScanner::step(const MenuLine& line) { return take(line, classify(line.text)); }

bool MenuScanner::step(const MenuLine& line, LineClass cls) { return take(line, cls); }

ScanOutcome MenuScanner::finish(std::size_t text_length)
{
    m_out.last_line.assign(m_last_line);
    m_out.last_offset = m_last_offset;
    // At first start a file that ends before any line of a class (empty, or only comments and
    // blank lines) has no start-up block either: nothing runs and no box is shown.
    if (!m_out.failed && !m_out.start && m_mode == StartMode::FirstStart && state == ScanState::Item) {
        m_out.start = m_out.end = text_length;
        m_out.run = false;
        return m_out;
    }
    if (!m_out.failed && !m_out.start) m_out.failed = true;
    if (!m_out.failed && !m_out.end) m_out.end = text_length;
    return m_out;
}

ScanOutcome scan_menu(std::string_view text, int wanted, StartMode mode)
{
    MenuScanner scanner(wanted, mode);
    MenuLineReader reader(text);
    MenuLine line;
    LineClass cls;
    while (reader.next(line, cls))
        if (!scanner.take(line, cls)) break;
    return scanner.finish(reader.size());
}

bool MenuRunner::load_menu() { return shell::load_menu(m_in, m_menu, m_builder); }

void MenuRunner::run_menu_command(int id, std::int32_t param)
{
    platform::Dialogs& dialogs = m_in.svc.dialogs;
    // The interpreter's state is single: a command that arrives while a run, a load or one of
    // their boxes is under way is refused rather than nested.
    if (m_menu.busy || m_in.running()) {
        dialogs.beep();
        return;
    }
    BusyGuard busy(m_menu.busy);
    const bool startup = id == StartupCommand && param == StartupParameter;
    if (m_menu.invalid) {
        dialogs.beep();
        script::error_box(dialogs, platform::Owner::MainWindow, msg::MenuInvalid);
        // The browser's first listing follows the start-up command: it shows the current
        // directory also when the menu file could not be loaded.
        if (startup) m_hooks.refresh_browser();
        return;
    }
    if (!startup && !(id >= FirstItemId && id < m_menu.next_id)) return;

    script::begin_menu_command(m_in);
    m_hooks.save_return_directory();
    find_and_run_item(id, m_first_start ? StartMode::FirstStart : StartMode::Normal);
    m_in.svc.input.enable(true);
    if (!m_hooks.change_to_return_directory()) m_in.last_error = err::DirChangeFailed;
    m_hooks.refresh_browser();
    m_first_start = false;
}

bool MenuRunner::find_and_run_item(int id, StartMode mode)
{
    ItemLines lines;
    if (!find_item(id, mode, lines)) return false;
    if (lines.run) {
        m_running = &lines;
        script::run_lines(m_in, lines.block());
        m_running = nullptr;
    }
    return true;
}

bool MenuRunner::find_item(int id, StartMode mode, ItemLines& lines)
{
    platform::Dialogs& dialogs = m_in.svc.dialogs;
    platform::MenuSource& source = m_in.svc.menu_source;
    auto box = [&](int message) { script::error_box(dialogs, platform::Owner::MainWindow, message); };

    std::unique_ptr<platform::MenuFile> file;
    if (m_menu.path_valid) file = source.reopen(m_menu.remembered_path);
    if (!file) {
        box(msg::MenuReopenError);
        m_menu.invalid = true;
        m_menu.path_valid = false;
        return false;
    }
    if (file->stamp() != m_menu.stamp) {
        // The numbering of the bar may no longer be the file's: rebuild, run nothing.
        file.reset();
        if (load_menu()) box(msg::MenuReloaded);
        return false;
    }
    const ReadFault fault = read_whole(source, *file, lines.file);
    file.reset();
    switch (fault) {
    case ReadFault::Allocate: box(msg::ScanWorkareaAlloc); return false;
    case ReadFault::Lock: box(msg::ScanWorkareaLock); return false;
    case ReadFault::Read: box(msg::ScanReadError); return false;
    case ReadFault::TooBig: // grown past the limit: the load says so
        if (load_menu()) box(msg::MenuReloaded);
        return false;
    case ReadFault::None: break;
    }

    const ScanOutcome scan = scan_menu(lines.file.text(), id, mode);
    if (scan.failed) {
        const int line = line_number_at(lines.file.text(), scan.last_offset);
        if (scan.message) {
            dialogs.beep();
            script::error_box(dialogs, platform::Owner::MainWindow, scan.message, line);
        }
        const std::string caption = msg::load(msg::MenuError527);
        dialogs.note_error({msg::MenuError527, caption, line, platform::ErrorEffect::Stops});
        dialogs.message_box(platform::Owner::MainWindow, scan.last_line, caption, platform::mb::Ok);
        return false;
    }
    // The run reads the item's lines where they lie in the text read for it.
    lines.start = *scan.start;
    lines.end = *scan.end;
    lines.run = scan.run;
    return true;
}

} // namespace shell
