#include "fuzz/menu_fuzz.h"

#include "library/catalogue.h"
#include "platform/host_text.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "shell/memory_run_hooks.h"
#include "shell/menu_bar.h"
#include "shell/menu_file.h"
#include "shell/menu_runner.h"

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {
namespace {

// A successful scan gives a block inside the text that begins with a command line (or, for a
// start-up without block, an empty block that is not run).
bool scan_is_sound(std::string_view text, const shell::ScanOutcome& out)
{
    const std::size_t size = text.substr(0, text.find('\0')).size();
    if (out.last_line.size() > shell::MaxMenuLine) return false;
    if (out.failed) return out.message == 0 || out.message == 519 || out.message == 520;
    if (!out.start || !out.end || *out.start > *out.end || *out.end > size) return false;
    if (!out.run) return *out.start == *out.end;
    shell::MenuLineReader reader(text.substr(*out.start, *out.end - *out.start));
    shell::MenuLine first;
    return reader.next(first) && shell::classify(first.text) == shell::LineClass::Command;
}

} // namespace

bool menu_load_one(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The scans below see the text as the shell reads it: a file without CR as CR LF lines, one
    // of the original platform as UTF-8.
    std::string text = bytes;
    platform::read_as_utf8(text);
    platform::read_as_system_lines(text);
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    shell::MenuModel model;
    shell::MemoryRunHooks hooks;
    shell::MenuRunner runner{in, model, hooks};
    mem.menu_source.write("BAYLARK.BLM", bytes);

    const bool loaded = runner.load_menu();
    const auto& shown = mem.dialogs.shown();
    if (size > shell::MaxMenuFileLength) return !loaded && shown.size() == 1;
    if (!loaded || shown.size() > 2 || runner.menu_file().invalid) return false;
    const bool parse_error = !shown.empty();

    std::vector<int> ids;
    const shell::MenuBar bar = model.bar();
    for (const shell::DropDown& d : bar.dropdowns)
        for (const shell::MenuEntry& e : d.entries)
            if (e.kind == shell::EntryKind::Item) ids.push_back(e.id);
    const int next_id = runner.menu_file().next_id;
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] != shell::FirstItemId + static_cast<int>(k) || ids[k] >= next_id) return false;

    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (k >= 50 && k + 50 < ids.size()) continue;
        const shell::ScanOutcome out = shell::scan_menu(text, ids[k], shell::StartMode::Normal);
        if (!scan_is_sound(text, out)) return false;
        // Only a final item without command lines, at the end of a file that parsed cleanly,
        // is in the bar and not found.
        if (out.failed && (out.message != 0 || parse_error || ids[k] != next_id - 1)) return false;
    }
    return scan_is_sound(text, shell::scan_menu(text, shell::FirstItemId, shell::StartMode::FirstStart));
}

bool menu_scan_one(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return true;
    const int choice = data[0] | (data[1] << 8);
    const shell::StartMode mode = choice & 0x8000 ? shell::StartMode::FirstStart : shell::StartMode::Normal;
    const int wanted = shell::FirstItemId + (choice & 0x7FFF) % 2000;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    return scan_is_sound(text, shell::scan_menu(text, wanted, mode));
}

} // namespace fuzz
