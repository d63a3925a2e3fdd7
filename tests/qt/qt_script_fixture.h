// An interpreter over the in-memory services with the desktop's own dialogs or clipboard in
// place of the in-memory one: the script functions as they meet Qt.
#pragma once
// The core headers come before Qt's, which defines "slots" as a keyword.
#include "library/catalogue.h"
#include "tests/support/interpreter_fixture.h"

#include "host/qt/qt_clipboard.h"
#include "host/qt/qt_dialogs.h"

namespace qt_testing {

enum class QtService { Dialogs, Clipboard };

template <QtService Desktop>
struct QtScriptFixture : testing::Test {
    platform::MemoryServices mem;
    host::qt::QtDialogs dialogs{mem.input};
    host::qt::QtClipboard clip;
    platform::Services svc{
        Desktop == QtService::Dialogs ? static_cast<platform::Dialogs&>(dialogs) : mem.dialogs,
        mem.pump, mem.clock, mem.environment, mem.profile, mem.input, mem.files, mem.menu_source, mem.file_system,
        Desktop == QtService::Clipboard ? static_cast<platform::Clipboard&>(clip) : mem.clipboard,
        mem.dll, mem.workdir, mem.desktop};
    script::Interpreter in{svc, library::catalogue()};

    // Runs lines given with "\n" between them as one menu command (CR LF in the block).
    bool run(std::string_view lines)
    {
        const std::string block = testing_support::crlf(lines);
        script::begin_menu_command(in);
        return script::run_lines(in, block);
    }
    // The text of a variable as %name% gives it, or "<undefined>".
    std::string var(std::string_view name) { return script::variable_text(in, name).value_or("<undefined>"); }
};

} // namespace qt_testing
