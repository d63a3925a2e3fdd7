// A menu shell over in-memory services: the menu file, the bar model, the browser side and
// the runner, with helpers that show what the user saw.
#pragma once
#include "library/catalogue.h"
#include "platform/memory_services.h"
#include "script/interpreter.h"
#include "shell/memory_run_hooks.h"
#include "shell/menu_bar.h"
#include "shell/menu_runner.h"
#include "script/messages.h"
#include "tests/support/crlf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using testing_support::crlf;

// The bar as bl-run prints it, one line per title and entry, each line ended by "\n".
inline std::string listing(const shell::MenuBar& bar)
{
    std::string out;
    for (const std::string& line : shell::menu_bar_lines(bar)) out += line + "\n";
    return out;
}

struct MenuFixture {
    platform::MemoryServices mem;
    script::Interpreter in{mem.services(), library::catalogue()};
    shell::MenuModel bar;
    shell::MemoryRunHooks hooks;
    shell::MenuRunner runner{in, bar, hooks};

    static constexpr const char* File = "BAYLARK.BLM";

    void write(std::string_view text) { mem.menu_source.write(File, crlf(text)); }
    void write_raw(std::string bytes) { mem.menu_source.write(File, std::move(bytes)); }
    bool load() { return runner.load_menu(); }
    std::string menu() const { return listing(bar.bar()); }

    // Loads, then forgets the boxes the load showed and leaves the first start behind.
    void loaded(std::string_view text)
    {
        write(text);
        runner.load_menu();
        runner.clear_first_start();
        mem.dialogs.clear();
    }

    // Every box shown, as "caption|text".
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const platform::ShownDialog& s : mem.dialogs.shown()) out.push_back(s.caption + "|" + s.text);
        return out;
    }

    std::string var(std::string_view name) { return script::variable_text(in, name).value_or("<undefined>"); }
};

// The fixture as a test of its own (parameterised tests derive from MenuFixture directly).
struct MenuTest : ::testing::Test, MenuFixture {};

// The shell's error box for message n, as boxes() shows it.
inline std::string error_box(int n) { return "NewLark|" + msg::load(n); }

// The box that shows a line under a message's caption (502 for a load, 527 for a scan).
inline std::string line_box(int caption, std::string_view line) { return msg::load(caption) + "|" + std::string(line); }

} // namespace testing_support
